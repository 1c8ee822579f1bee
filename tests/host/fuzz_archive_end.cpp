// libFuzzer target: arbitrary files through the search for the archive trailer of a plain or a
// signed setup program (archive/archive_end.h). Every read must stay inside the file; a trailer
// found is 24 bytes with the magic that end inside the file, before a certificate table if there
// is one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "archive/archive_end.h"

namespace {

// The input as a file. A read outside it breaks ReadAt's contract and ends the run.
class CFuzzFile : public RandomAccessBytes {
public:
    CFuzzFile(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    uint64_t Size() const override { return m_nSize; }
    bool ReadAt(uint64_t nOffset, void* p, size_t n) override
    {
        if (nOffset > m_nSize || n > m_nSize - nOffset) {
            std::fprintf(stderr, "archive_end: read of %zu bytes at %llu in a file of %zu bytes\n", n,
                         static_cast<unsigned long long>(nOffset), m_nSize);
            std::abort();
        }
        std::memcpy(p, m_pData + nOffset, n);
        return true;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
};

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "archive_end: %s\n", pszWhat);
        std::abort();
    }
}

// The trailer the 24 bytes that end at nEnd hold.
ArchiveTrailer TrailerEndingAt(const uint8_t* pData, uint64_t nEnd)
{
    unsigned char bytes[kArchiveTrailerSize];
    std::memcpy(bytes, pData + nEnd - kArchiveTrailerSize, sizeof bytes);
    return DecodeArchiveTrailer(bytes);
}

bool SameTrailer(const ArchiveTrailer& a, const ArchiveTrailer& b)
{
    return a.nUninstallOffset == b.nUninstallOffset && a.nIntroOffset == b.nIntroOffset &&
           a.nScriptOffset == b.nScriptOffset && a.nSpannedOffset == b.nSpannedOffset &&
           a.nSpannedParts == b.nSpannedParts && a.dwMagic == b.dwMagic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzFile file(data, size);
    uint64_t nTable = 0;
    const bool bTable = FindCertificateTable(file, &nTable);
    // A table of at least one byte that ends at the end of the file starts inside it.
    Require(!bTable || nTable < size, "the certificate table starts at or past the end of the file");

    ArchiveTrailer trailer;
    const int64_t nEnd = FindArchiveTrailer(file, &trailer);
    if (nEnd < 0) {
        Require(nEnd == -1, "a trailer that is not found is -1");
        return 0;
    }
    Require(nEnd >= static_cast<int64_t>(kArchiveTrailerSize) && static_cast<uint64_t>(nEnd) <= size,
            "the trailer found lies inside the file");
    Require(trailer.dwMagic == kArchiveTrailerMagic, "the trailer found carries the magic");
    Require(SameTrailer(trailer, TrailerEndingAt(data, static_cast<uint64_t>(nEnd))),
            "the trailer returned is the 24 bytes before the end returned");
    // The certificate table is outside what the signature covers: no trailer may come from it.
    Require(!bTable || static_cast<uint64_t>(nEnd) <= nTable, "the trailer ends before the certificate table");
    return 0;
}
