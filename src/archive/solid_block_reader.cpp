// SolidBlockReader: a solid block's LZMA stream decoded into its dictionary, as far as asked.
#include "solid_block_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include "LzmaDec.h"

namespace {

void* AllocProbs(void*, size_t n)
{
    return std::malloc(n);
}

void FreeProbs(void*, void* p)
{
    std::free(p);
}

ISzAlloc g_alloc = {AllocProbs, FreeProbs};

}  // namespace

struct SolidBlockReader::Decoder {
    CLzmaDec state;
    bool bProbs = false;  // state holds its probabilities

    Decoder() { LzmaDec_Construct(&state); }
    ~Decoder()
    {
        // The dictionary is the reader's own.
        state.dic = nullptr;
        if (bProbs)
            LzmaDec_FreeProbs(&state, &g_alloc);
    }
};

bool DecodeSolidBlock(const unsigned char* pData, size_t nDataSize, unsigned char* pContent, size_t nContentSize)
{
    if (nDataSize < kLzmaPropsSize)
        return false;
    CLzmaDec dec;
    LzmaDec_Construct(&dec);
    if (LzmaDec_AllocateProbs(&dec, pData, kLzmaPropsSize, &g_alloc) != SZ_OK)
        return false;
    // The whole content is the dictionary: nothing wraps round.
    dec.dic = pContent;
    dec.dicBufSize = nContentSize;
    LzmaDec_Init(&dec);
    SizeT nIn = nDataSize - kLzmaPropsSize;
    ELzmaStatus status;
    bool bDecoded = LzmaDec_DecodeToDic(&dec, nContentSize, pData + kLzmaPropsSize, &nIn, LZMA_FINISH_ANY, &status) ==
                        SZ_OK &&
                    dec.dicPos == nContentSize;
    dec.dic = nullptr;
    LzmaDec_FreeProbs(&dec, &g_alloc);
    return bDecoded;
}

SolidBlockReader::SolidBlockReader() = default;
SolidBlockReader::~SolidBlockReader() = default;

void SolidBlockReader::SetBlockDecoder(BlockDecoder* pDecoder)
{
    if (m_nPosted >= 0) {
        std::unique_ptr<unsigned char[]> unused;
        m_pAhead->Take(m_nPosted, &unused);
        m_nPosted = -1;
    }
    m_pAhead = pDecoder;
}

bool SolidBlockReader::Open(const ArchiveView& archive, int32_t nOffset)
{
    m_bOpen = false;
    if (nOffset < 0 || nOffset > archive.nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return false;
    unsigned char bytes[kArchiveEntryHeaderSize];
    unsigned char props[kLzmaPropsSize];
    CFile& file = *archive.pFile;
    if (file.Seek(archive.nStart + nOffset, CFile::begin) < 0 || file.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    ArchiveEntryHeader header = DecodeEntryHeader(bytes);
    int64_t nAvailable = archive.nLength - nOffset - static_cast<int64_t>(kArchiveEntryHeaderSize);
    if (header.dwMagic != kSolidBlockMagic || header.dwCompressed != kSolidMethodLzma ||
        header.nUncompressedSize <= 0 || header.nStoredSize < static_cast<int32_t>(kLzmaPropsSize) ||
        header.nStoredSize > nAvailable)
        return false;
    if (file.Read(props, sizeof props) != sizeof props)
        return false;

    // The block decoded meanwhile, if it is this one; another one is of no use any more.
    bool bAhead = m_nPosted == nOffset && m_pPostedFile == archive.pFile && m_nPostedStart == archive.nStart;
    m_whole.reset();
    if (m_nPosted >= 0 && !(bAhead && m_pAhead->Take(m_nPosted, &m_whole))) {
        std::unique_ptr<unsigned char[]> unused;
        m_pAhead->Take(m_nPosted, &unused);
    }
    m_nPosted = -1;
    m_archive = archive;
    m_nOffset = nOffset;
    m_nStoredSize = header.nStoredSize;
    m_nContentSize = header.nUncompressedSize;
    m_nPos = 0;
    if (m_whole) {
        // The blocks after this one come whole too, as long as the decoder keeps pace.
        m_dic.reset();
        m_nDicSize = 0;
        m_bOpen = true;
        PostNext();
        return true;
    }

    if (!m_pDecoder)
        m_pDecoder.reset(new Decoder());
    CLzmaDec& dec = m_pDecoder->state;
    dec.dic = nullptr;
    if (LzmaDec_AllocateProbs(&dec, props, kLzmaPropsSize, &g_alloc) != SZ_OK)
        return false;
    m_pDecoder->bProbs = true;
    // No match reaches before the block's start: a dictionary larger than the content is never used.
    size_t nDic = dec.prop.dicSize < static_cast<uint32_t>(header.nUncompressedSize) ? dec.prop.dicSize
                                                                                      : header.nUncompressedSize;
    if (nDic > m_nDicSize) {
        m_dic.reset();
        m_nDicSize = 0;
        m_dic.reset(new (std::nothrow) unsigned char[nDic]);
        if (!m_dic)
            return false;
        m_nDicSize = nDic;
    }
    if (!m_input) {
        m_input.reset(new (std::nothrow) unsigned char[kExtractChunkSize]);
        if (!m_input)
            return false;
    }
    dec.dic = m_dic.get();
    dec.dicBufSize = nDic;
    LzmaDec_Init(&dec);

    m_nReadAt = nOffset + static_cast<int64_t>(kArchiveEntryHeaderSize + kLzmaPropsSize);
    m_nStoredLeft = header.nStoredSize - static_cast<int64_t>(kLzmaPropsSize);
    m_nInputPos = m_nInputSize = 0;
    m_bOpen = true;
    PostNext();
    return true;
}

void SolidBlockReader::PostNext()
{
    int64_t nNext = NextOffset();
    if (!m_pAhead || nNext > m_archive.nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return;
    CFile& file = *m_archive.pFile;
    unsigned char bytes[kArchiveEntryHeaderSize];
    if (file.Seek(m_archive.nStart + nNext, CFile::begin) < 0 || file.Read(bytes, sizeof bytes) != sizeof bytes)
        return;
    ArchiveEntryHeader header = DecodeEntryHeader(bytes);
    int64_t nAvailable = m_archive.nLength - nNext - static_cast<int64_t>(kArchiveEntryHeaderSize);
    if (header.dwMagic != kSolidBlockMagic || header.dwCompressed != kSolidMethodLzma ||
        header.nUncompressedSize <= 0 || header.nStoredSize < static_cast<int32_t>(kLzmaPropsSize) ||
        header.nStoredSize > nAvailable)
        return;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[header.nStoredSize]);
    UINT nSize = static_cast<UINT>(header.nStoredSize);
    if (!data || file.Read(data.get(), nSize) != nSize)
        return;
    if (m_pAhead->Post(nNext, std::move(data), nSize, static_cast<size_t>(header.nUncompressedSize))) {
        m_nPosted = nNext;
        m_pPostedFile = m_archive.pFile;
        m_nPostedStart = m_archive.nStart;
    }
}

bool SolidBlockReader::Seek(const ArchiveView& archive, int32_t nOffset, int64_t nPos)
{
    // A block decoded whole is read from anywhere; one decoded here only forwards.
    bool bSameBlock = m_bOpen && archive.pFile == m_archive.pFile && archive.nStart == m_archive.nStart &&
                      nOffset == m_nOffset && (nPos >= m_nPos || m_whole);
    if (!bSameBlock && !Open(archive, nOffset))
        return false;
    if (nPos < 0 || nPos > m_nContentSize)
        return false;
    if (m_whole) {
        m_nPos = nPos;
        return true;
    }
    if (Decode(nullptr, nPos - m_nPos) < 0) {
        m_bOpen = false;
        return false;
    }
    return true;
}

int32_t SolidBlockReader::Read(unsigned char* p, int32_t n)
{
    if (!m_bOpen || n < 0)
        return -1;
    if (n > m_nContentSize - m_nPos)
        n = static_cast<int32_t>(m_nContentSize - m_nPos);
    if (Decode(p, n) < 0) {
        m_bOpen = false;
        return -1;
    }
    return n;
}

bool SolidBlockReader::Refill()
{
    UINT n = static_cast<UINT>(m_nStoredLeft < kExtractChunkSize ? m_nStoredLeft : kExtractChunkSize);
    CFile& file = *m_archive.pFile;
    // Other entries may have been read between two calls: the position is set each time.
    if (file.Seek(m_archive.nStart + m_nReadAt, CFile::begin) < 0 || file.Read(m_input.get(), n) != n)
        return false;
    m_nReadAt += n;
    m_nStoredLeft -= n;
    m_nInputPos = 0;
    m_nInputSize = n;
    return true;
}

int64_t SolidBlockReader::Decode(unsigned char* p, int64_t n)
{
    if (m_whole) {
        if (p)
            std::memcpy(p, m_whole.get() + m_nPos, static_cast<size_t>(n));
        m_nPos += n;
        return n;
    }
    CLzmaDec& dec = m_pDecoder->state;
    int64_t nDone = 0;
    while (nDone < n) {
        if (dec.dicPos == dec.dicBufSize)
            dec.dicPos = 0;
        if (m_nInputPos == m_nInputSize && m_nStoredLeft > 0 && !Refill())
            return -1;
        SizeT nWant = dec.dicBufSize - dec.dicPos;
        if (static_cast<int64_t>(nWant) > n - nDone)
            nWant = static_cast<SizeT>(n - nDone);
        SizeT nBefore = dec.dicPos;
        SizeT nIn = m_nInputSize - m_nInputPos;
        ELzmaStatus status;
        if (LzmaDec_DecodeToDic(&dec, nBefore + nWant, m_input.get() + m_nInputPos, &nIn, LZMA_FINISH_ANY,
                                &status) != SZ_OK)
            return -1;
        m_nInputPos += nIn;
        SizeT nMade = dec.dicPos - nBefore;
        if (p)
            std::memcpy(p + nDone, dec.dic + nBefore, nMade);
        nDone += static_cast<int64_t>(nMade);
        m_nPos += static_cast<int64_t>(nMade);
        // No progress: the stream ended before the content did, or its stored data did.
        if (nMade == 0 && nIn == 0 && !(status == LZMA_STATUS_NEEDS_MORE_INPUT && m_nStoredLeft > 0))
            return -1;
    }
    return nDone;
}
