// SolidBlockReader: a solid block's LZMA stream decoded into a circular window, as far as asked,
// here or by a BlockStream ahead of the reader.
#include "solid_block_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include "LzmaDec.h"

namespace {

// Adapts malloc to the LZMA SDK's allocator interface; the first argument, the allocator itself,
// is ignored.
void* AllocProbs(void*, size_t n)
{
    return std::malloc(n);
}

void FreeProbs(void*, void* p)
{
    std::free(p);
}

// Start allocates the probabilities and ~Decoder frees them through this same allocator, so the
// two always match.
ISzAlloc g_alloc = {AllocProbs, FreeProbs};

}  // namespace

struct LzmaWindow::Decoder {
    CLzmaDec state;
    bool bProbs = false;  // state holds its probabilities

    Decoder() { LzmaDec_Construct(&state); }
    ~Decoder()
    {
        // The window is LzmaWindow's own.
        state.dic = nullptr;
        // Probabilities are freed only after LzmaDec_AllocateProbs has succeeded.
        if (bProbs)
            LzmaDec_FreeProbs(&state, &g_alloc);
    }
};

LzmaWindow::LzmaWindow() = default;
LzmaWindow::~LzmaWindow() = default;

bool LzmaWindow::Start(const unsigned char* pProps, int64_t nContentSize, size_t nSlack)
{
    // Set first, so that a failure below leaves the window empty.
    m_nSize = 0;
    // The decoder is made once and then kept for every later block.
    if (!m_pDecoder) {
        m_pDecoder.reset(new (std::nothrow) Decoder());
        if (!m_pDecoder)
            return false;
    }
    CLzmaDec& dec = m_pDecoder->state;
    // Cleared so the decoder holds no pointer into a buffer that may be freed below.
    dec.dic = nullptr;
    if (LzmaDec_AllocateProbs(&dec, pProps, kLzmaPropsSize, &g_alloc) != SZ_OK)
        return false;
    m_pDecoder->bProbs = true;
    // No match reaches before the block's start: a window larger than the content is never used.
    uint64_t nSize = static_cast<uint64_t>(dec.prop.dicSize) + nSlack;
    if (nSize > static_cast<uint64_t>(nContentSize))
        nSize = static_cast<uint64_t>(nContentSize);
    // The buffer only grows: a smaller window reuses it, and m_nSize marks the part in use.
    if (nSize > m_nCapacity) {
        // The old buffer is freed before the new one is allocated, so both are never held at once.
        // If the allocation fails, capacity is left at 0 rather than at a stale size.
        m_bytes.reset();
        m_nCapacity = 0;
        m_bytes.reset(new (std::nothrow) unsigned char[static_cast<size_t>(nSize)]);
        if (!m_bytes)
            return false;
        m_nCapacity = static_cast<size_t>(nSize);
    }
    m_nSize = static_cast<size_t>(nSize);
    dec.dic = m_bytes.get();
    dec.dicBufSize = m_nSize;
    LzmaDec_Init(&dec);
    return true;
}

size_t LzmaWindow::Position() const
{
    size_t nPos = m_pDecoder->state.dicPos;
    // A full window means the next Step wraps to 0, so that is where its bytes will start.
    return nPos == m_nSize ? 0 : nPos;
}

int64_t LzmaWindow::Step(const unsigned char* pIn, size_t* pnIn, size_t nMax, bool* pbWantsInput)
{
    CLzmaDec& dec = m_pDecoder->state;
    // The window is circular: once its end is reached, decoding goes on from the start, over the
    // oldest bytes.
    if (dec.dicPos == dec.dicBufSize)
        dec.dicPos = 0;
    SizeT nBefore = dec.dicPos;
    // The limit stops at the window's end, so each step's output lies contiguously from nBefore.
    // Example: with a window of 100 at position 90, asking for 50 yields at most 10.
    if (nMax > dec.dicBufSize - nBefore)
        nMax = dec.dicBufSize - nBefore;
    SizeT nIn = *pnIn;
    ELzmaStatus status;
    // LZMA_FINISH_ANY lets decoding stop at the limit in the middle of the stream.
    if (LzmaDec_DecodeToDic(&dec, nBefore + nMax, pIn, &nIn, LZMA_FINISH_ANY, &status) != SZ_OK)
        return -1;
    *pnIn = nIn;
    *pbWantsInput = status == LZMA_STATUS_NEEDS_MORE_INPUT;
    // Returns the bytes made in this step; *pnIn now holds the input bytes consumed, which may be
    // fewer than were offered.
    return static_cast<int64_t>(dec.dicPos - nBefore);
}

SolidBlockReader::SolidBlockReader() = default;

SolidBlockReader::~SolidBlockReader()
{
    // Ends any block the stream is still decoding before the reader goes away.
    SetBlockStream(nullptr);
}

void SolidBlockReader::SetBlockStream(BlockStream* pStream)
{
    // The new stream cannot continue a block handed to the old one, so the reader closes and the
    // next Seek reopens the block.
    if (m_bStreamed) {
        m_pStream->End();
        m_bStreamed = false;
        m_bOpen = false;
    }
    m_pStream = pStream;
}

bool SolidBlockReader::Open(const ArchiveView& archive, int32_t nOffset)
{
    // The reader stays closed until every check below passes, so a failed Open leaves nothing to
    // read.
    m_bOpen = false;
    if (m_bStreamed) {
        m_pStream->End();
        m_bStreamed = false;
    }
    // The header must lie inside the view; a negative offset, or one too near the end, is refused
    // before anything is read.
    if (nOffset < 0 || nOffset > archive.nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return false;
    unsigned char bytes[kArchiveEntryHeaderSize];
    unsigned char props[kLzmaPropsSize];
    CFile& file = *archive.pFile;
    if (file.Seek(archive.nStart + nOffset, CFile::begin) < 0 || file.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    ArchiveEntryHeader header = DecodeEntryHeader(bytes);
    int64_t nAvailable = archive.nLength - nOffset - static_cast<int64_t>(kArchiveEntryHeaderSize);
    // The stored data starts with the LZMA properties, so it must be at least that long, and it
    // must end inside the view.
    if (header.dwMagic != kSolidBlockMagic || header.dwCompressed != kSolidMethodLzma ||
        header.nUncompressedSize <= 0 || header.nStoredSize < static_cast<int32_t>(kLzmaPropsSize) ||
        header.nStoredSize > nAvailable)
        return false;
    if (file.Read(props, sizeof props) != sizeof props)
        return false;

    m_archive = archive;
    m_nOffset = nOffset;
    m_nStoredSize = header.nStoredSize;
    m_nContentSize = header.nUncompressedSize;
    m_nPos = 0;
    // Compressed input starts after the header and the properties, and m_nStoredLeft counts only
    // those compressed bytes.
    m_nReadAt = nOffset + static_cast<int64_t>(kArchiveEntryHeaderSize + kLzmaPropsSize);
    m_nStoredLeft = header.nStoredSize - static_cast<int64_t>(kLzmaPropsSize);
    m_nInputPos = m_nInputSize = 0;
    // Without a stream, or when the stream declines the block, decoding falls back to this thread.
    // The window and input buffer it needs are kept for later blocks.
    m_bStreamed = m_pStream && m_pStream->Begin(props, m_nContentSize, m_nStoredLeft);
    if (!m_bStreamed) {
        if (!m_pWindow)
            m_pWindow.reset(new (std::nothrow) LzmaWindow());
        if (!m_input)
            m_input.reset(new (std::nothrow) unsigned char[kExtractChunkSize]);
        if (!m_pWindow || !m_input || !m_pWindow->Start(props, m_nContentSize, 0))
            return false;
    }
    m_bOpen = true;
    return true;
}

bool SolidBlockReader::Seek(const ArchiveView& archive, int32_t nOffset, int64_t nPos)
{
    // LZMA only decodes forward, so the open block is reused only for the same file, view start
    // and offset, at a position not behind the current one. Example: at 1000, asking for 1500
    // decodes and discards 500 bytes, while asking for 800 reopens the block and discards 800.
    bool bSameBlock = m_bOpen && archive.pFile == m_archive.pFile && archive.nStart == m_archive.nStart &&
                      nOffset == m_nOffset && nPos >= m_nPos;
    if (!bSameBlock && !Open(archive, nOffset))
        return false;
    if (nPos < 0 || nPos > m_nContentSize)
        return false;
    return Decode(nullptr, nPos - m_nPos) >= 0;
}

int32_t SolidBlockReader::Read(unsigned char* p, int32_t n)
{
    if (!m_bOpen || n < 0)
        return -1;
    // Clamped to what the content has left, so at its end the result is 0.
    if (n > m_nContentSize - m_nPos)
        n = static_cast<int32_t>(m_nContentSize - m_nPos);
    return Decode(p, n) < 0 ? -1 : n;
}

int64_t SolidBlockReader::ReadStored(unsigned char* p, size_t nRoom)
{
    UINT n = static_cast<UINT>(m_nStoredLeft < static_cast<int64_t>(nRoom) ? m_nStoredLeft : nRoom);
    CFile& file = *m_archive.pFile;
    // Other entries may have been read between two calls: the position is set each time.
    if (file.Seek(m_archive.nStart + m_nReadAt, CFile::begin) < 0 || file.Read(p, n) != n)
        return -1;
    m_nReadAt += n;
    m_nStoredLeft -= n;
    return n;
}

int64_t SolidBlockReader::Decode(unsigned char* p, int64_t n)
{
    int64_t nDone = m_bStreamed ? TakeFromStream(p, n) : DecodeHere(p, n);
    // Any failure closes the block, so the next Seek decodes it again from its start.
    if (nDone < 0) {
        if (m_bStreamed)
            m_pStream->End();
        m_bStreamed = false;
        m_bOpen = false;
    }
    return nDone;
}

int64_t SolidBlockReader::TakeFromStream(unsigned char* p, int64_t n)
{
    int64_t nDone = 0;
    while (nDone < n) {
        // The decoder is kept in stored bytes while its content is taken.
        size_t nRoom = 0;
        // Stored bytes are read for as long as the stream has room for them, so it can decode
        // ahead of the reader.
        while (m_nStoredLeft > 0) {
            unsigned char* pRoom = m_pStream->InputRoom(&nRoom);
            if (!pRoom)
                break;
            int64_t nRead = ReadStored(pRoom, nRoom);
            if (nRead < 0)
                return -1;
            m_pStream->InputMade(static_cast<size_t>(nRead));
        }
        // A null p discards the content, which is how Seek skips ahead.
        int64_t nMade = m_pStream->Take(p ? p + nDone : nullptr, n - nDone);
        // Nothing made with no stored bytes left means the content can never be completed. Nothing
        // made with some bytes still stored goes round the loop to feed more.
        if (nMade < 0 || (nMade == 0 && m_nStoredLeft == 0))
            return -1;
        nDone += nMade;
        m_nPos += nMade;
    }
    return nDone;
}

int64_t SolidBlockReader::DecodeHere(unsigned char* p, int64_t n)
{
    int64_t nDone = 0;
    while (nDone < n) {
        // Input is refilled only once the buffered input has been used up.
        if (m_nInputPos == m_nInputSize && m_nStoredLeft > 0) {
            int64_t nRead = ReadStored(m_input.get(), kExtractChunkSize);
            if (nRead < 0)
                return -1;
            m_nInputPos = 0;
            m_nInputSize = static_cast<size_t>(nRead);
        }
        // Read before Step, which writes its bytes contiguously from this position.
        size_t nAt = m_pWindow->Position();
        size_t nIn = m_nInputSize - m_nInputPos;
        bool bWantsInput = false;
        int64_t nMade = m_pWindow->Step(m_input.get() + m_nInputPos, &nIn, static_cast<size_t>(n - nDone),
                                        &bWantsInput);
        if (nMade < 0)
            return -1;
        m_nInputPos += nIn;
        if (p)
            std::memcpy(p + nDone, m_pWindow->Bytes() + nAt, static_cast<size_t>(nMade));
        nDone += nMade;
        m_nPos += nMade;
        // No progress: the stream ended before the content did, or its stored data did.
        if (nMade == 0 && nIn == 0 && !(bWantsInput && m_nStoredLeft > 0))
            return -1;
    }
    return nDone;
}
