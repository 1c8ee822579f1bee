// ContentDeflater: deflate at the level asked for, with incompressible pieces stored.
#include "content_deflater.h"

#include <stdexcept>
#include <string>

namespace {

// Samples of a piece that a quick deflate tries; a piece is stored only when none of them shrinks.
constexpr size_t kProbeSize = 4096;
constexpr size_t kProbeCount = 8;
// The probe needs no more window than its sample, and little memory for its matches.
constexpr int kProbeWindowBits = -12;
constexpr int kProbeMemLevel = 2;
constexpr size_t kOutSize = 64 * 1024;

}  // namespace

ContentDeflater::ContentDeflater(int nLevel, uint64_t nLimit)
    : m_out(kOutSize), m_nLevel(nLevel), m_nCurrentLevel(nLevel), m_nLimit(nLimit)
{
    if (deflateInit2(&m_stream, nLevel, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start compressing");
    if (deflateInit2(&m_probe, 1, Z_DEFLATED, kProbeWindowBits, kProbeMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        deflateEnd(&m_stream);
        throw std::runtime_error("zlib cannot start compressing");
    }
}

ContentDeflater::~ContentDeflater()
{
    deflateEnd(&m_probe);
    deflateEnd(&m_stream);
}

// True when a fast deflate of every sample comes out no smaller than the sample. A piece too
// small for the samples is left to the level asked for (a file that does not shrink is stored
// as a whole anyway).
bool ContentDeflater::LooksIncompressible(const unsigned char* p, size_t n)
{
    if (n < kProbeSize * kProbeCount)
        return false;
    unsigned char out[kProbeSize + kProbeSize / 8];
    for (size_t i = 0; i < kProbeCount; ++i) {
        size_t nOffset = i * (n - kProbeSize) / (kProbeCount - 1);
        deflateReset(&m_probe);
        m_probe.next_in = const_cast<unsigned char*>(p + nOffset);
        m_probe.avail_in = kProbeSize;
        m_probe.next_out = out;
        m_probe.avail_out = sizeof out;
        if (deflate(&m_probe, Z_FINISH) == Z_STREAM_END && m_probe.total_out < kProbeSize)
            return false;
    }
    return true;
}

bool ContentDeflater::Add(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink)
{
    // An empty last piece ends the stream at the level it has.
    int nWanted = n == 0 ? m_nCurrentLevel : m_nLevel > 0 && LooksIncompressible(p, n) ? 0 : m_nLevel;
    if (nWanted != m_nCurrentLevel) {
        // A level of another kind starts with a new block: end the current one first, so that
        // the change is taken at once.
        if (!Deflate(nullptr, 0, Z_BLOCK, sink))
            return false;
        int rc = deflateParams(&m_stream, nWanted, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK)
            throw std::runtime_error("zlib cannot change its compression level (error " + std::to_string(rc) + ")");
        m_nCurrentLevel = nWanted;
        // With the block ended there is nothing left to flush; should zlib still have written
        // something, it belongs to the stream.
        if (!Pass(m_out.size() - m_stream.avail_out, sink))
            return false;
    }
    return Deflate(p, n, bLast ? Z_FINISH : Z_NO_FLUSH, sink);
}

bool ContentDeflater::Deflate(const unsigned char* p, size_t n, int nFlush, const StreamSink& sink)
{
    m_stream.next_in = const_cast<unsigned char*>(p);
    m_stream.avail_in = static_cast<uInt>(n);
    do {
        m_stream.next_out = m_out.data();
        m_stream.avail_out = static_cast<uInt>(m_out.size());
        deflate(&m_stream, nFlush);
        if (!Pass(m_out.size() - m_stream.avail_out, sink))
            return false;
    } while (m_stream.avail_out == 0);
    // deflateParams writes into the output space last given: leave it a fresh one.
    m_stream.next_out = m_out.data();
    m_stream.avail_out = static_cast<uInt>(m_out.size());
    return true;
}

bool ContentDeflater::Pass(size_t nOut, const StreamSink& sink)
{
    m_nWritten += nOut;
    if (m_nWritten >= m_nLimit)
        return false;
    if (nOut != 0)
        sink(m_out.data(), nOut);
    return true;
}
