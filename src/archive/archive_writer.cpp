// The archive writer: one field at a time, little-endian.
#include "archive_writer.h"

#include <cerrno>
#include <cstring>
#include <limits>

static std::string Describe(const std::string& what, const std::string& path)
{
    // Reads errno, so it must be called right after the call that failed, before anything else can
    // change errno.
    return what + " " + path + ": " + std::strerror(errno);
}

ArchiveWriter::~ArchiveWriter()
{
    if (m_file)
        fclose(m_file);
}

void ArchiveWriter::Open(const std::string& path, bool bAppend)
{
    // Opening again first closes the current file; Close can throw when that file's data did not
    // reach it, and then the new path is never touched.
    if (m_file)
        Close();
    m_path = path;
    m_file = fopen(path.c_str(), bAppend ? "ab" : "wb");
    if (!m_file)
        throw ArchiveWriteError(Describe("cannot create", path));
    // A file opened with "ab" need not be positioned at its end before the first write, so seeking
    // there lets ftell report the existing length; with "wb" the file is truncated and the offset
    // is 0.
    if (fseek(m_file, 0, SEEK_END) != 0)
        throw ArchiveWriteError(Describe("cannot seek in", path));
    long pos = ftell(m_file);
    m_offset = pos < 0 ? 0 : pos;
}

void ArchiveWriter::AppendRaw(const void* pData, size_t nSize)
{
    // A zero size skips fwrite, so AppendEntry may pass nullptr with 0 bytes; m_offset advances
    // only after the whole write succeeded.
    if (nSize && fwrite(pData, 1, nSize, m_file) != nSize)
        throw ArchiveWriteError(Describe("cannot write", m_path));
    m_offset += static_cast<int64_t>(nSize);
}

int32_t ArchiveWriter::CheckedOffset() const
{
    // Entry offsets are signed 32-bit in headers and the trailer, so an entry may only start below
    // 2^31 bytes.
    if (m_offset > std::numeric_limits<int32_t>::max())
        throw ArchiveWriteError(m_path + ": archive is larger than 2 GiB, entry offsets would overflow");
    return static_cast<int32_t>(m_offset);
}

int32_t ArchiveWriter::AppendEntry(const ArchiveEntryHeader& header, const void* pData, size_t nSize)
{
    // Taken before the header is written, so it is the offset of the header itself.
    int32_t nOffset = CheckedOffset();
    unsigned char bytes[kArchiveEntryHeaderSize];
    EncodeEntryHeader(header, bytes);
    AppendRaw(bytes, sizeof bytes);
    AppendRaw(pData, nSize);
    return nOffset;
}

// The header of a stored entry of nSize bytes; the size fields are signed 32-bit, so larger
// entries cannot be written.
static ArchiveEntryHeader StoredEntryHeader(uint64_t nSize, const std::string& strName)
{
    if (nSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw ArchiveWriteError(strName + ": entry larger than 2 GiB");
    ArchiveEntryHeader header;
    header.dwMagic = kArchiveEntryMagic;
    // Stored: both sizes are equal and dwCompressed stays 0.
    header.nUncompressedSize = header.nStoredSize = static_cast<int32_t>(nSize);
    return header;
}

void ArchiveWriter::AppendRawFrom(FILE* pSource, uint64_t nSize, const std::string& strSourceName)
{
    char buffer[1 << 16];
    while (nSize > 0) {
        // Copies in slices of at most 64 KiB: 100000 bytes go as 65536, then 34464.
        size_t nWant = nSize < sizeof buffer ? static_cast<size_t>(nSize) : sizeof buffer;
        size_t nGot = fread(buffer, 1, nWant, pSource);
        if (nGot != nWant) {
            if (ferror(pSource))
                throw ArchiveWriteError(Describe("cannot read", strSourceName));
            // A short read without a stream error means the source ended before nSize bytes.
            throw ArchiveWriteError(strSourceName + ": file ended early (did it change while being read?)");
        }
        AppendRaw(buffer, nGot);
        nSize -= nGot;
    }
}

int32_t ArchiveWriter::AppendStoredFrom(FILE* pSource, uint64_t nSize, const std::string& strSourceName)
{
    int32_t nOffset = AppendEntry(StoredEntryHeader(nSize, strSourceName), nullptr, 0);
    AppendRawFrom(pSource, nSize, strSourceName);
    return nOffset;
}

void ArchiveWriter::WriteVolumeTrailer(int32_t nVolumeIndex)
{
    VolumeTrailer trailer;
    trailer.nVolumeIndex = nVolumeIndex;
    trailer.dwMagic = kVolumeTrailerMagic;
    unsigned char bytes[kVolumeTrailerSize];
    EncodeVolumeTrailer(trailer, bytes);
    AppendRaw(bytes, sizeof bytes);
}

void ArchiveWriter::WriteTrailer(ArchiveTrailer trailer)
{
    // The caller's magic is always replaced, so only the offsets and part count need filling in.
    trailer.dwMagic = kArchiveTrailerMagic;
    unsigned char bytes[kArchiveTrailerSize];
    EncodeArchiveTrailer(trailer, bytes);
    AppendRaw(bytes, sizeof bytes);
}

void ArchiveWriter::Close()
{
    if (!m_file)
        return;
    // Cleared first, so after a throw below neither the destructor nor a second Close touches the
    // handle again.
    FILE* f = m_file;
    m_file = nullptr;
    // fclose runs even when the flush failed, so the handle is always released before the error is
    // reported.
    bool bFlushed = fflush(f) == 0;
    if (fclose(f) != 0 || !bFlushed)
        throw ArchiveWriteError(Describe("cannot write", m_path));
}
