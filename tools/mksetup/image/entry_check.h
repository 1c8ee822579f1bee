// Checking archive entries the way the setup program reads them, without keeping them in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include "archive/archive_format.h"
#include "archive/sha256.h"
#include "byte_source.h"

struct EntryCheck {
    bool bHeaderFound = false;  // a header with the entry magic lies inside the source
    ArchiveEntryHeader header;
    std::string problem;        // empty when the entry is good
};

// Reads the header at nOffset (an entry's or a solid block's); with bData also checks that the data
// lies inside the source and, for a compressed entry, is one zlib stream that inflates to exactly
// the declared size, for a solid block one LZMA stream that holds at least its declared size.
EntryCheck CheckEntry(ByteSource& source, int64_t nOffset, bool bData);

// CheckEntry with the data checked, also taking the CRC-32 of the content into *pnCrc and, when
// pDigest is given, its SHA-256 into *pDigest (when the entry is good).
EntryCheck CheckEntryCrc(ByteSource& source, int64_t nOffset, uint32_t* pnCrc, Sha256Digest* pDigest = nullptr);

// Reads spans of the solid blocks (archive_format.h) forwards, one block decoded at a time, as the
// setup program does: spans in the order the builder wrote them decode each block once.
class SolidSpanWalker {
public:
    SolidSpanWalker();
    ~SolidSpanWalker();
    SolidSpanWalker(const SolidSpanWalker&) = delete;
    SolidSpanWalker& operator=(const SolidSpanWalker&) = delete;

    // The CRC-32 (and, with pDigest, the SHA-256) of nSize bytes from nPos bytes into the content
    // of the block at nOffset, going on into the blocks after it; returns the problem, or "".
    std::string SpanCrc(ByteSource& source, int64_t nOffset, int64_t nPos, int64_t nSize, uint32_t* pnCrc,
                        Sha256Digest* pDigest);
    // The same span handed to sink in pieces.
    std::string Walk(ByteSource& source, int64_t nOffset, int64_t nPos, int64_t nSize,
                     const std::function<void(const unsigned char*, size_t)>& sink);

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_pDecoder;
};

// The content of a good entry, whole, when it is at most nLimit bytes; std::runtime_error
// describing the problem otherwise.
std::string ReadEntryContent(ByteSource& source, int64_t nOffset, uint64_t nLimit);

// Streams the content of a good entry to out; std::runtime_error describing the problem otherwise.
void CopyEntryContent(ByteSource& source, int64_t nOffset, FILE* out);
