// Locating the archive trailer of a plain or a signed setup program.
#include "archive_end.h"

#include <initializer_list>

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

// A WIN_CERTIFICATE's fixed part: dwLength, wRevision, wCertificateType.
constexpr uint64_t kCertificateHeaderSize = 8;
constexpr unsigned char kDerSequence = 0x30;

bool ReadTrailerAt(RandomAccessBytes& file, uint64_t nEnd, ArchiveTrailer* pTrailer)
{
    unsigned char bytes[kArchiveTrailerSize];
    if (nEnd < kArchiveTrailerSize || !ReadInside(file, nEnd - kArchiveTrailerSize, bytes, sizeof bytes))
        return false;
    *pTrailer = DecodeArchiveTrailer(bytes);
    return true;
}

// The certificate-table entry of a PE file: its offset and size, and where the headers end.
// False when file is no PE file or has no such entry.
bool ReadSecurityEntry(RandomAccessBytes& file, uint64_t* pnTable, uint64_t* pnTableSize, uint64_t* pnHeadersEnd)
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
    *pnTable = ReadLE32(entry);
    *pnTableSize = ReadLE32(entry + 4);
    *pnHeadersEnd = nOptional + nOptionalSize;
    return true;
}

// True when the table at nTable (nSize bytes, to the end of the file) is one WIN_CERTIFICATE
// whose DER signature ends at most 7 bytes before the table does, and those bytes are zero:
// no room for anything that the signature's digest would not see.
bool HoldsOneCertificateExactly(RandomAccessBytes& file, uint64_t nTable, uint64_t nSize)
{
    unsigned char head[kCertificateHeaderSize + 6] = {};  // the DER header: tag, up to 5 length bytes
    const size_t nHead = static_cast<size_t>(nSize < sizeof head ? nSize : sizeof head);
    if (nSize < kCertificateHeaderSize + 2 || !ReadInside(file, nTable, head, nHead))
        return false;
    const uint64_t nLength = ReadLE32(head);
    if (nLength < kCertificateHeaderSize + 2 || nLength > nSize || head[kCertificateHeaderSize] != kDerSequence)
        return false;
    // The DER length: one byte below 0x80, else 0x80 + the count of big-endian bytes that follow.
    const unsigned char nFirst = head[kCertificateHeaderSize + 1];
    uint64_t nDerHeader = 2, nDerLength = nFirst;
    if (nFirst >= 0x80) {
        const uint64_t nBytes = nFirst & 0x7F;
        if (nBytes == 0 || nBytes > 4 || kCertificateHeaderSize + 2 + nBytes > nHead)
            return false;
        nDerLength = 0;
        for (uint64_t i = 0; i < nBytes; ++i)
            nDerLength = nDerLength << 8 | head[kCertificateHeaderSize + 2 + i];
        nDerHeader += nBytes;
    }
    const uint64_t nSignatureEnd = kCertificateHeaderSize + nDerHeader + nDerLength;
    if (nSignatureEnd > nLength || nSize - nSignatureEnd > kMaxCertificatePadding)
        return false;
    unsigned char padding[kMaxCertificatePadding];
    const size_t nPadding = static_cast<size_t>(nSize - nSignatureEnd);
    if (nPadding > 0 && !ReadInside(file, nTable + nSignatureEnd, padding, nPadding))
        return false;
    for (size_t i = 0; i < nPadding; ++i) {
        if (padding[i] != 0)
            return false;
    }
    return true;
}

// True when each entry the trailer names has its header, and (when the header is one) its data,
// before nEnd: the start of the trailer.
bool EntriesEndBefore(RandomAccessBytes& file, const ArchiveTrailer& trailer, uint64_t nEnd)
{
    for (int32_t nOffset : {trailer.nUninstallOffset, trailer.nIntroOffset, trailer.nScriptOffset, trailer.nSpannedOffset}) {
        unsigned char bytes[kArchiveEntryHeaderSize];
        if (nOffset < 0 || uint64_t(nOffset) + kArchiveEntryHeaderSize > nEnd ||
            !ReadInside(file, uint64_t(nOffset), bytes, sizeof bytes))
            return false;
        ArchiveEntryHeader header = DecodeEntryHeader(bytes);
        if (header.dwMagic == kArchiveEntryMagic &&
            (header.nStoredSize < 0 || uint64_t(header.nStoredSize) > nEnd - uint64_t(nOffset) - kArchiveEntryHeaderSize))
            return false;
    }
    return true;
}

// The trailer before the table at nTable and its zero padding; -1 when there is none. The
// trailer's own last byte is zero too, so each padding length is tried: the one whose padding
// is all zero and whose 24 bytes before it carry the magic.
int64_t FindTrailerBefore(RandomAccessBytes& file, uint64_t nTable, ArchiveTrailer* pTrailer)
{
    unsigned char padding[1];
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

int64_t Refuse(const char* pszProblem, const char** ppszProblem)
{
    if (ppszProblem)
        *ppszProblem = pszProblem;
    return -1;
}

}  // namespace

bool FindCertificateTable(RandomAccessBytes& file, uint64_t* pnTableOffset)
{
    uint64_t nTable = 0, nSize = 0, nHeadersEnd = 0;
    if (!ReadSecurityEntry(file, &nTable, &nSize, &nHeadersEnd))
        return false;
    if (nSize == 0 || nTable < nHeadersEnd || nTable + nSize != file.Size())
        return false;
    *pnTableOffset = nTable;
    return true;
}

bool HasSecurityDirectory(RandomAccessBytes& file)
{
    uint64_t nTable = 0, nSize = 0, nHeadersEnd = 0;
    return ReadSecurityEntry(file, &nTable, &nSize, &nHeadersEnd) && (nTable != 0 || nSize != 0);
}

int64_t FindArchiveTrailer(RandomAccessBytes& file, ArchiveTrailer* pTrailer, const char** ppszProblem)
{
    if (ppszProblem)
        *ppszProblem = nullptr;
    const uint64_t nSize = file.Size();
    const bool bLastBytes = ReadTrailerAt(file, nSize, pTrailer);
    if (!HasSecurityDirectory(file)) {
        if (bLastBytes && pTrailer->dwMagic == kArchiveTrailerMagic)
            return static_cast<int64_t>(nSize);
        return Refuse("no archive trailer at its end", ppszProblem);
    }
    uint64_t nTable = 0;
    if (!FindCertificateTable(file, &nTable))
        return Refuse("its certificate table is not where its header says (after the headers, ending the file)",
                      ppszProblem);
    if (!HoldsOneCertificateExactly(file, nTable, nSize - nTable))
        return Refuse("its certificate table holds more than one signature, or bytes after the signature that "
                      "the signature does not cover", ppszProblem);
    ArchiveTrailer trailer;
    const int64_t nEnd = FindTrailerBefore(file, nTable, &trailer);
    if (nEnd < 0)
        return Refuse("no archive trailer before its certificate table", ppszProblem);
    if (!EntriesEndBefore(file, trailer, static_cast<uint64_t>(nEnd) - kArchiveTrailerSize))
        return Refuse("an entry its trailer names lies outside the signed part of the file", ppszProblem);
    *pTrailer = trailer;
    return nEnd;
}
