// Checking archive entries the way the setup program reads them, without keeping them in memory.
#pragma once

#include <cstdint>
#include <string>
#include "archive/archive_format.h"
#include "archive/sha256.h"
#include "byte_source.h"

struct EntryCheck {
    bool bHeaderFound = false;  // a header with the entry magic lies inside the source
    ArchiveEntryHeader header;
    std::string problem;        // empty when the entry is good
};

// Reads the header at nOffset; with bData also checks that the data lies inside the source and,
// for a compressed entry, is one zlib stream that inflates to exactly the declared size.
EntryCheck CheckEntry(ByteSource& source, int64_t nOffset, bool bData);

// CheckEntry with the data checked, also taking the CRC-32 of the content into *pnCrc and, when
// pDigest is given, its SHA-256 into *pDigest (when the entry is good).
EntryCheck CheckEntryCrc(ByteSource& source, int64_t nOffset, uint32_t* pnCrc, Sha256Digest* pDigest = nullptr);

// The content of a good entry, whole, when it is at most nLimit bytes; std::runtime_error
// describing the problem otherwise.
std::string ReadEntryContent(ByteSource& source, int64_t nOffset, uint64_t nLimit);

// Streams the content of a good entry to out; std::runtime_error describing the problem otherwise.
void CopyEntryContent(ByteSource& source, int64_t nOffset, FILE* out);
