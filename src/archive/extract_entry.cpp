// ExtractArchiveEntry: one entry from an archive file to a destination file.
#include "extract_entry.h"

#include <memory>
#include <new>
#include <zlib.h>
#include "framework/file.h"

namespace {

std::unique_ptr<unsigned char[]> Allocate(int64_t nBytes, const CString& strFor)
{
    unsigned char* p = new (std::nothrow) unsigned char[nBytes > 0 ? static_cast<size_t>(nBytes) : 1];
    if (!p)
        throw CMemoryException(strFor, static_cast<uint64_t>(nBytes));
    return std::unique_ptr<unsigned char[]>(p);
}

// Inflates chunk by chunk straight into the destination, so memory stays bounded whatever the
// entry's size. A stream that fails, or yields more or less than the declared size, leaves the
// destination cut back to where it stood: it receives nothing of a failed entry.
bool ExtractCompressed(CFile& archive, CFile& dest, const ArchiveEntryHeader& header)
{
    if (header.nUncompressedSize < 0)
        return false;
    int64_t nStart = dest.GetPosition();
    auto input = Allocate(kExtractChunkSize, archive.GetFilePath());
    auto output = Allocate(kExtractChunkSize, dest.GetFilePath());
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        throw CMemoryException(archive.GetFilePath(), sizeof stream);
    struct InflateEnd {
        z_stream* p;
        ~InflateEnd() { inflateEnd(p); }
    } end{&stream};

    int32_t nLeft = header.nStoredSize;
    int64_t nProduced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            UINT n = static_cast<UINT>(nLeft < kExtractChunkSize ? nLeft : kExtractChunkSize);
            // The stored data ends before the stream does.
            if (n == 0 || archive.Read(input.get(), n) != n)
                break;
            nLeft -= static_cast<int32_t>(n);
            stream.next_in = input.get();
            stream.avail_in = n;
        }
        stream.next_out = output.get();
        stream.avail_out = kExtractChunkSize;
        rc = inflate(&stream, Z_NO_FLUSH);
        // With fresh output space, only a lack of input may stop progress.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && stream.avail_in == 0))
            break;
        UINT nOut = kExtractChunkSize - stream.avail_out;
        nProduced += nOut;
        if (nProduced > header.nUncompressedSize)
            break;
        dest.Write(output.get(), nOut);
    }
    if (rc == Z_STREAM_END && nProduced == header.nUncompressedSize)
        return true;
    dest.SetLength(nStart);
    return false;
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
