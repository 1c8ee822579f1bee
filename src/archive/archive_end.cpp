// Locating the archive trailer of a plain or a signed setup program.
#include "archive_end.h"

namespace {

constexpr uint64_t kDosHeaderSize = 64;
constexpr uint64_t kPeOffsetField = 0x3C;
constexpr uint64_t kCoffHeaderSize = 24;  // "PE\0\0" and the COFF file header
constexpr uint64_t kOptionalHeaderSizeField = 20;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint64_t kDirectoryEntrySize = 8;

// Reads n bytes at nOffset only when they lie inside the file.
bool ReadInside(RandomAccessBytes& file, uint64_t nOffset, void* p, size_t n)
{
    uint64_t nSize = file.Size();
    return nOffset <= nSize && n <= nSize - nOffset && file.ReadAt(nOffset, p, n);
}

uint16_t ReadLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool ReadTrailerAt(RandomAccessBytes& file, uint64_t nEnd, ArchiveTrailer* pTrailer)
{
    unsigned char bytes[kArchiveTrailerSize];
    if (nEnd < kArchiveTrailerSize || !ReadInside(file, nEnd - kArchiveTrailerSize, bytes, sizeof bytes))
        return false;
    *pTrailer = DecodeArchiveTrailer(bytes);
    return true;
}

}  // namespace

bool FindCertificateTable(RandomAccessBytes& file, uint64_t* pnTableOffset)
{
    unsigned char dos[kDosHeaderSize];
    if (!ReadInside(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return false;
    const uint64_t nPe = ReadLE32(dos + kPeOffsetField);
    unsigned char coff[kCoffHeaderSize + 2];  // with the optional header's magic
    if (!ReadInside(file, nPe, coff, sizeof coff) || coff[0] != 'P' || coff[1] != 'E' || coff[2] || coff[3])
        return false;
    const uint64_t nOptional = nPe + kCoffHeaderSize;
    const uint64_t nOptionalSize = ReadLE16(coff + kOptionalHeaderSizeField);
    const uint16_t nMagic = ReadLE16(coff + kCoffHeaderSize);
    uint64_t nCountField, nDirectories;
    if (nMagic == kPe32Magic) {
        nCountField = 92;
        nDirectories = 96;
    } else if (nMagic == kPe32PlusMagic) {
        nCountField = 108;
        nDirectories = 112;
    } else {
        return false;
    }
    // The entry must lie inside the optional header as its own size field states.
    const uint64_t nEntry = nDirectories + kSecurityDirectory * kDirectoryEntrySize;
    if (nEntry + kDirectoryEntrySize > nOptionalSize)
        return false;
    unsigned char count[4];
    unsigned char entry[kDirectoryEntrySize];
    if (!ReadInside(file, nOptional + nCountField, count, sizeof count) || ReadLE32(count) <= kSecurityDirectory)
        return false;
    if (!ReadInside(file, nOptional + nEntry, entry, sizeof entry))
        return false;
    const uint64_t nTable = ReadLE32(entry);
    const uint64_t nTableSize = ReadLE32(entry + 4);
    if (nTableSize == 0 || nTable < nOptional + nOptionalSize || nTable + nTableSize != file.Size())
        return false;
    *pnTableOffset = nTable;
    return true;
}

int64_t FindArchiveTrailer(RandomAccessBytes& file, ArchiveTrailer* pTrailer)
{
    const uint64_t nSize = file.Size();
    if (ReadTrailerAt(file, nSize, pTrailer) && pTrailer->dwMagic == kArchiveTrailerMagic)
        return static_cast<int64_t>(nSize);
    uint64_t nTable = 0;
    if (!FindCertificateTable(file, &nTable))
        return -1;
    // The trailer's own last byte is zero too, so each padding length is tried: the one whose
    // padding is all zero and whose 24 bytes before it carry the magic.
    unsigned char padding[kMaxCertificatePadding] = {};
    for (uint64_t nPad = 0; nPad <= kMaxCertificatePadding && nPad + kArchiveTrailerSize <= nTable; ++nPad) {
        if (nPad > 0 && (!ReadInside(file, nTable - nPad, padding, 1) || padding[0] != 0))
            break;  // the bytes from nTable - nPad on are no longer all zero
        ArchiveTrailer found;
        if (ReadTrailerAt(file, nTable - nPad, &found) && found.dwMagic == kArchiveTrailerMagic) {
            *pTrailer = found;
            return static_cast<int64_t>(nTable - nPad);
        }
    }
    return -1;
}
