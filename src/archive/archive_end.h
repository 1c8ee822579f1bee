// Where a setup program's archive trailer is: at the end of the file, or, in a signed setup
// program, just before the certificate table that signing appended.
//
// A signature's digest leaves the certificate table out, so nothing the program uses may lie
// there: in a signed file the trailer is taken only from before the table, the table must hold
// exactly one certificate structure (WIN_CERTIFICATE: dwLength, wRevision, wCertificateType,
// then one DER-encoded signature) followed by at most 7 zero bytes of alignment, and the
// entries the trailer names must lie wholly before the trailer.
//
// Signing a PE file appends a certificate table, aligned to 8 bytes by up to 7 zero bytes
// before it, and records the table's file offset and size in the PE header's data directory
// entry IMAGE_DIRECTORY_ENTRY_SECURITY (index 4):
//
//   +0x3C          e_lfanew              offset of the PE signature, in the DOS header
//   e_lfanew       "PE\0\0"
//   +20            SizeOfOptionalHeader  16 bits, in the COFF header
//   +24            optional header       magic 0x10B (PE32) or 0x20B (PE32+)
//       +92/+108   NumberOfRvaAndSizes   PE32 / PE32+
//       +96/+112   data directories      8 bytes each: offset, size; entry 4 is the table's
//
// Portable, no windows.h: the setup program and the builder read through the same code, and
// every read is checked against the file's size first, so a damaged header never leads a
// reader outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include "archive_format.h"

// Largest number of zero bytes that signing puts between the trailer and the table.
constexpr uint64_t kMaxCertificatePadding = 7;

// A file read at any offset: the setup program's held file, the builder's source, a test's bytes.
class RandomAccessBytes {
public:
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes at nOffset (always inside the file); false when that fails.
    virtual bool ReadAt(uint64_t nOffset, void* p, size_t n) = 0;

protected:
    ~RandomAccessBytes() = default;
};

// True, with the table's offset in *pnTableOffset, when file is a PE file whose
// certificate-table entry names a table of at least one byte that ends exactly at the end of
// the file and lies after the headers. False for anything else (no PE file, no table, a table
// elsewhere, a damaged header, a failed read).
bool FindCertificateTable(RandomAccessBytes& file, uint64_t* pnTableOffset);

// True when file is a PE file whose certificate-table entry is not empty: the file is signed,
// or claims to be, and its archive must then pass the checks above.
bool HasSecurityDirectory(RandomAccessBytes& file);

// Finds the archive trailer: in a file with a security directory, the 24 bytes before its
// certificate table and that table's zero padding, and only when the table and the entries
// pass the checks above; in any other file the last 24 bytes, when they carry the trailer
// magic. Returns the offset just after the trailer, or -1 when the file has none or is refused;
// *pTrailer receives the trailer found, or, when none is found, the last 24 bytes decoded (when
// the file has them); *ppszProblem, when given, a sentence saying why (nullptr on success).
int64_t FindArchiveTrailer(RandomAccessBytes& file, ArchiveTrailer* pTrailer, const char** ppszProblem = nullptr);
