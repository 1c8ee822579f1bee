// ExtractArchiveEntry: one entry from an archive file to a destination file.
#include "extract_entry.h"

#include <memory>
#include <new>
#include <zlib.h>
#include "../framework/file.h"

namespace {

// Deflate cannot expand data more than about 1032:1; a declared content size beyond
// that for the stored size is impossible and must not be allocated.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr int64_t kInflateSlack = 1024;

std::unique_ptr<unsigned char[]> Allocate(int64_t nBytes, const CString& strFor)
{
    unsigned char* p = new (std::nothrow) unsigned char[nBytes > 0 ? static_cast<size_t>(nBytes) : 1];
    if (!p)
        throw CMemoryException(strFor, static_cast<uint64_t>(nBytes));
    return std::unique_ptr<unsigned char[]>(p);
}

bool ExtractCompressed(CFile& archive, CFile& dest, const ArchiveEntryHeader& header)
{
    if (header.nUncompressedSize < 0)
        return false;
    if (header.nUncompressedSize > header.nStoredSize * kMaxInflateRatio + kInflateSlack)
        return false;

    auto input = Allocate(header.nStoredSize, archive.GetFilePath());
    if (archive.Read(input.get(), static_cast<UINT>(header.nStoredSize)) != static_cast<UINT>(header.nStoredSize))
        return false;
    auto output = Allocate(header.nUncompressedSize, dest.GetFilePath());
    uint32_t nLen = static_cast<uint32_t>(header.nUncompressedSize);
    bool bInflated = UncompressBuffer(input.get(), static_cast<uint32_t>(header.nStoredSize), output.get(), &nLen);
    input.reset();
    if (!bInflated || nLen != static_cast<uint32_t>(header.nUncompressedSize))
        return false;
    dest.Write(output.get(), nLen);
    return true;
}

bool ExtractStored(CFile& archive, CFile& dest, const ArchiveEntryHeader& header)
{
    auto buffer = Allocate(kExtractChunkSize, archive.GetFilePath());
    for (int32_t nDone = 0; nDone < header.nStoredSize;) {
        int32_t n = header.nStoredSize - nDone;
        if (n > kExtractChunkSize)
            n = kExtractChunkSize;
        // Only bytes actually read may reach the destination.
        if (archive.Read(buffer.get(), static_cast<UINT>(n)) != static_cast<UINT>(n))
            return false;
        dest.Write(buffer.get(), static_cast<UINT>(n));
        nDone += n;
    }
    return true;
}

}  // namespace

bool UncompressBuffer(const unsigned char* pSrc, uint32_t nSrcLen, unsigned char* pDst, uint32_t* pnDstLen)
{
    uLongf nLen = *pnDstLen;
    if (uncompress(pDst, &nLen, pSrc, nSrcLen) != Z_OK)
        return false;
    *pnDstLen = static_cast<uint32_t>(nLen);
    return true;
}

bool ExtractArchiveEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend)
{
    CFile archive;
    if (!archive.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    CFile dest;
    UINT nDestFlags = CFile::modeCreate | CFile::modeWrite | (bAppend ? CFile::modeNoTruncate : 0);
    if (!dest.Open(strDest, nDestFlags))
        return false;
    dest.SeekToEnd();

    int64_t nLength = archive.GetLength();
    if (nOffset > nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return false;
    // A negative offset passes the bound test; the seek then throws.
    archive.Seek(nOffset, CFile::begin);
    unsigned char bytes[kArchiveEntryHeaderSize];
    if (archive.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    ArchiveEntryHeader header = DecodeEntryHeader(bytes);
    if (header.dwMagic != kArchiveEntryMagic)
        return false;

    int64_t nAvailable = nLength - nOffset - static_cast<int64_t>(kArchiveEntryHeaderSize);
    if (header.nStoredSize < 0 || header.nStoredSize > nAvailable)
        return false;
    if (header.dwCompressed != 0)
        return ExtractCompressed(archive, dest, header);
    return ExtractStored(archive, dest, header);
}
