// Whole entries and volumes from memory, through the archive writer.
#include "archive_entries.h"

#include <limits>
#include <zlib.h>

namespace {

// The header of an entry of nContent bytes stored in nStored; the size fields are signed 32-bit.
ArchiveEntryHeader EntryHeader(bool bCompressed, size_t nContent, size_t nStored)
{
    // INT32_MAX as a size_t, so the comparison stays unsigned. A 2147483648-byte entry is refused
    // instead of wrapping to a negative size field.
    const size_t nLimit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (nContent > nLimit || nStored > nLimit)
        throw ArchiveWriteError("entry of " + std::to_string(nContent) + " bytes: larger than 2 GiB");
    // The flag field holds 1 for compressed and 0 for stored.
    return ArchiveEntryHeader{kArchiveEntryMagic, bCompressed ? 1u : 0u, static_cast<int32_t>(nContent),
                              static_cast<int32_t>(nStored)};
}

}  // namespace

int32_t AppendStored(ArchiveWriter& writer, const void* pData, size_t nSize)
{
    // A stored entry's content and stored sizes are the same.
    return writer.AppendEntry(EntryHeader(false, nSize, nSize), pData, nSize);
}

int32_t AppendCompressed(ArchiveWriter& writer, const void* pData, size_t nSize, int nLevel)
{
    std::string packed = CompressBuffer(pData, nSize, nLevel);
    // The header records the original length as the content size and the zlib stream's length as
    // the stored size. For incompressible bytes the stream can be the longer of the two.
    return writer.AppendEntry(EntryHeader(true, nSize, packed.size()), packed.data(), packed.size());
}

void WriteVolumeFile(const std::string& path, const void* pPiece, size_t nSize, int32_t nVolumeIndex)
{
    ArchiveWriter writer;
    writer.Open(path);
    writer.AppendRaw(pPiece, nSize);
    // The trailer goes after the piece, so the piece starts at the volume's first byte.
    writer.WriteVolumeTrailer(nVolumeIndex);
    writer.Close();
}

std::string CompressBuffer(const void* pData, size_t nSize, int nLevel)
{
    // compressBound gives the largest output compress2 can produce for nSize bytes, so the buffer
    // is always large enough. compress2 then sets nBound to the real length, and the resize below
    // trims to it.
    uLongf nBound = compressBound(static_cast<uLong>(nSize));
    std::string out(nBound, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(&out[0]), &nBound, static_cast<const Bytef*>(pData),
                       static_cast<uLong>(nSize), nLevel);
    if (rc != Z_OK)
        throw ArchiveWriteError("zlib compression failed (" + std::to_string(rc) + ")");
    out.resize(nBound);
    return out;
}
