// Where a setup program's archive trailer is: at the end of the file, or, in a signed setup
// program, just before the certificate table that signing appended.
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

// Finds the archive trailer: the last 24 bytes when they carry the trailer magic, else the
// 24 bytes before a certificate table at the end of the file and its zero padding. Returns
// the offset just after the trailer, or -1 when neither place holds one; *pTrailer receives
// the trailer found, or, when none is found, the last 24 bytes decoded (when the file has them).
int64_t FindArchiveTrailer(RandomAccessBytes& file, ArchiveTrailer* pTrailer);
