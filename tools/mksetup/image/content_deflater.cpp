// ContentDeflater: pieces compressed by libdeflate, joined into one zlib stream.
#include "content_deflater.h"

#include <libdeflate.h>
#include <stdexcept>
#include <string>

namespace {

// Samples of a piece that a quick compression tries; a piece is stored only when none of them
// shrinks.
constexpr size_t kProbeSize = 4096;
constexpr size_t kProbeCount = 8;
constexpr int kProbeLevel = 1;
constexpr size_t kMaxStoredBlock = 65535;
// The zlib header of a stream with a 32 KiB window made at the highest levels.
constexpr unsigned char kZlibHeader[] = {0x78, 0xDA};
// An empty stored block that is not the last: what follows it starts on a byte boundary.
constexpr unsigned char kEmptyStoredBlock[] = {0x00, 0x00, 0xFF, 0xFF};

// A compressor holds hundreds of kilobytes of match tables: each thread keeps one per level
// for all the files it compresses.
libdeflate_compressor* CompressorFor(int nLevel)
{
    struct Compressors {
        libdeflate_compressor* levels[13] = {};
        ~Compressors()
        {
            for (libdeflate_compressor* p : levels)
                libdeflate_free_compressor(p);
        }
    };
    thread_local Compressors compressors;
    if (nLevel < 1 || nLevel > 12)
        throw std::logic_error("no compression level " + std::to_string(nLevel));
    libdeflate_compressor*& p = compressors.levels[nLevel];
    if (!p && !(p = libdeflate_alloc_compressor(nLevel)))
        throw std::runtime_error("not enough memory to start compressing");
    return p;
}

// True when a quick compression of every sample comes out no smaller than the sample. A piece
// too small for the samples is left to the level asked for (a file that does not shrink is
// stored as a whole anyway).
bool LooksIncompressible(const unsigned char* p, size_t n)
{
    if (n < kProbeSize * kProbeCount)
        return false;
    libdeflate_compressor* pProbe = CompressorFor(kProbeLevel);
    unsigned char out[kProbeSize];
    for (size_t i = 0; i < kProbeCount; ++i) {
        size_t nOffset = i * (n - kProbeSize) / (kProbeCount - 1);
        // No room for the sample's own size: 0 unless it shrinks.
        if (libdeflate_deflate_compress(pProbe, p + nOffset, kProbeSize, out, kProbeSize - 1) != 0)
            return false;
    }
    return true;
}

}  // namespace

ContentDeflater::ContentDeflater(int nLevel, uint64_t nLimit) : m_nLevel(nLevel), m_nLimit(nLimit) {}

ContentDeflater::~ContentDeflater()
{
    if (m_bWalkerReady)
        inflateEnd(&m_walker);
}

bool ContentDeflater::Add(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink)
{
    if (m_nWritten == 0 && !Pass(kZlibHeader, sizeof kZlibHeader, sink))
        return false;
    m_nAdler = libdeflate_adler32(m_nAdler, p, n);
    bool bAdded = m_nLevel == 0 || (n != 0 && LooksIncompressible(p, n)) ? AddStored(p, n, bLast, sink)
                                                                          : AddCompressed(p, n, bLast, sink);
    if (!bAdded || !bLast)
        return bAdded;
    const unsigned char trailer[] = {static_cast<unsigned char>(m_nAdler >> 24),
                                     static_cast<unsigned char>(m_nAdler >> 16),
                                     static_cast<unsigned char>(m_nAdler >> 8), static_cast<unsigned char>(m_nAdler)};
    return Pass(trailer, sizeof trailer, sink);
}

bool ContentDeflater::AddCompressed(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink)
{
    if (!bLast && n == 0)
        return true;
    libdeflate_compressor* pCompressor = CompressorFor(m_nLevel);
    m_out.resize(libdeflate_deflate_compress_bound(pCompressor, n) + sizeof kEmptyStoredBlock + 1);
    size_t nSize = libdeflate_deflate_compress(pCompressor, p, n, m_out.data(), m_out.size());
    if (nSize == 0)
        throw std::logic_error("libdeflate exceeded its own bound");
    if (!bLast)
        nSize = EndPieceWithoutFinal(nSize);
    return Pass(m_out.data(), nSize, sink);
}

// Every piece before this one ended on a byte boundary, so stored blocks go in as they are.
bool ContentDeflater::AddStored(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink)
{
    if (n == 0 && !bLast)
        return true;
    do {
        size_t nBlock = n < kMaxStoredBlock ? n : kMaxStoredBlock;
        n -= nBlock;
        const unsigned char header[] = {static_cast<unsigned char>(bLast && n == 0 ? 1 : 0),
                                        static_cast<unsigned char>(nBlock), static_cast<unsigned char>(nBlock >> 8),
                                        static_cast<unsigned char>(~nBlock), static_cast<unsigned char>(~nBlock >> 8)};
        if (!Pass(header, sizeof header, sink) || !Pass(p, nBlock, sink))
            return false;
        p += nBlock;
    } while (n != 0);
    return true;
}

size_t ContentDeflater::EndPieceWithoutFinal(size_t nSize)
{
    // zlib's inflate stops at each block boundary when asked to (Z_BLOCK) and tells how many
    // bits of the last byte it took are still unread.
    if (!m_bWalkerReady) {
        if (inflateInit2(&m_walker, -MAX_WBITS) != Z_OK)
            throw std::runtime_error("not enough memory to start compressing");
        m_bWalkerReady = true;
    } else {
        inflateReset(&m_walker);
    }
    unsigned char scratch[16384];
    m_walker.next_in = m_out.data();
    m_walker.avail_in = static_cast<uInt>(nSize);
    uint64_t nLastStart = 0;  // in bits
    for (;;) {
        m_walker.next_out = scratch;
        m_walker.avail_out = sizeof scratch;
        int rc = inflate(&m_walker, Z_BLOCK);
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw std::logic_error("libdeflate made a stream that inflate refuses");
        bool bAtBoundary = (m_walker.data_type & 128) != 0;
        bool bAfterFinal = (m_walker.data_type & 64) != 0;
        uint64_t nBit = uint64_t(nSize - m_walker.avail_in) * 8 - (m_walker.data_type & 7);
        if (bAtBoundary && bAfterFinal)
            break;
        if (bAtBoundary)
            nLastStart = nBit;
        else if (m_walker.avail_out != 0)
            throw std::logic_error("libdeflate made a stream that ends early");
    }
    uint64_t nEnd = uint64_t(nSize - m_walker.avail_in) * 8 - (m_walker.data_type & 7);
    m_out[nLastStart / 8] &= static_cast<unsigned char>(~(1u << (nLastStart % 8)));
    // The bits after the last block, zero, are read as the next block's header: a stored
    // block that is not the last (0, then 00). With fewer than three of them a zero byte
    // gives the rest. The stored block skips to the byte boundary and is empty.
    size_t nPadding = nSize * 8 - nEnd;
    if (nPadding != 0)
        m_out[nSize - 1] &= static_cast<unsigned char>((1u << (8 - nPadding)) - 1);
    if (nPadding < 3)
        m_out[nSize++] = 0;
    for (unsigned char c : kEmptyStoredBlock)
        m_out[nSize++] = c;
    return nSize;
}

bool ContentDeflater::Pass(const unsigned char* p, size_t n, const StreamSink& sink)
{
    m_nWritten += n;
    if (m_nWritten >= m_nLimit)
        return false;
    if (n != 0)
        sink(p, n);
    return true;
}
