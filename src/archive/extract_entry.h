// Extraction of one archive entry to a file or to memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include "archive_format.h"
#include "sha256.h"
#include "framework/cstring.h"
#include "framework/file.h"

// Bytes of a stored entry copied per read and write, and the most a compressed entry's stored
// bytes are read and its inflated output written at a time. Each read or write is one system
// call, not a Wine server round trip: a megabyte installs no faster (measured), and costs memory.
constexpr int32_t kExtractChunkSize = 256 * 1024;

// The part of an open file that holds archive entries: an entry's offset counts from nStart,
// and no entry may reach beyond nStart + nLength. The setup program reads every entry through
// the one handle it holds on its own file, so nobody can swap the bytes between two reads.
struct ArchiveView {
    CFile* pFile = nullptr;
    int64_t nStart = 0;
    int64_t nLength = 0;
};

// The length of the content of the entry at nOffset (its uncompressed size when compressed), read
// from its header; -1 when there is no sound header there.
int64_t EntryContentSize(const ArchiveView& archive, int32_t nOffset);

// The whole of an open file as an archive.
ArchiveView WholeArchive(CFile& file);

// Writes the content of the entry whose header starts nOffset bytes into the view to dest's
// current position. True when the whole content was written. False without a message when
// the header lies outside the view, the magic is wrong, a size is impossible, the data runs
// past the end of the view, or decompression fails or yields another length; dest then holds
// nothing of the entry. False too on a read, seek or write error, which the file that had it
// keeps (CFile::GetError): the caller tells a damaged entry from a failed file by asking them.
bool ExtractArchiveEntry(const ArchiveView& archive, int32_t nOffset, CFile& dest);

// What an entry's content must match: the SHA-256 its entry records or, in setup programs from
// before digests, its CRC-32; with neither, it is taken as it is.
struct ContentCheck {
    bool bDigest = false;
    Sha256Digest digest;
    bool bCrc = false;
    uint32_t nCrc = 0;
};

// Takes the SHA-256 of contents on another thread while the extractor makes the next chunks, in
// buffers of the hasher's own; the comparison with the expected digest may be asked for later.
class ChunkHasher {
public:
    // The buffer of kExtractChunkSize bytes to make the next chunk in; waits while the hasher
    // still reads every buffer it has.
    virtual unsigned char* NextBuffer() = 0;
    // Hands over the buffer NextBuffer gave, holding n bytes of the current content (nothing for
    // 0): it is hashed after everything handed over before. It must stay as it is.
    virtual void Add(size_t n) = 0;
    // Ends the current content, which is to have the digest expected; the next Add starts
    // another. The ticket is Verdict's.
    virtual uint32_t End(const Sha256Digest& expected) = 0;
    // Whether the content ended with the ticket had the expected digest; waits until it is hashed.
    virtual bool Verdict(uint32_t nTicket) = 0;

protected:
    ~ChunkHasher() = default;
};

// A digest whose comparison is left to whoever must know before the file is used: a content
// written with one has its ticket here, to be given to ChunkHasher::Verdict.
struct DeferredDigest {
    bool bPending = false;
    uint32_t nTicket = 0;
};

// Where a file's content lies in the solid blocks of a data archive (archive_format.h): nPos bytes
// into the content of the block at the entry's offset, nSize bytes long, going on into the
// blocks that follow it when it is longer than what that block holds from nPos.
struct SolidSpan {
    int64_t nPos = 0;
    int64_t nSize = 0;
};

class EntrySink;
class SolidBlockReader;
class BlockStream;
typedef struct z_stream_s z_stream;

// Extracts entries one after another with the same buffers and inflate state, so that many
// small entries cost no allocation each. The functions below use one for a single entry.
class EntryExtractor {
public:
    EntryExtractor();
    ~EntryExtractor();
    EntryExtractor(const EntryExtractor&) = delete;
    EntryExtractor& operator=(const EntryExtractor&) = delete;

    // As ExtractArchiveEntry and ReadArchiveEntry. With pCheck, content that does not match it
    // fails too (taken back), checked as it is written: no second pass. With pDeferred and a
    // hasher, a digest is compared later: the content is written in full and *pDeferred says
    // which verdict to ask for. *pnSize, when given, receives the length of the content written.
    // With pSpan, nOffset is a solid block's and the content is the span's; files read in the
    // order of their spans decode each block once.
    bool Extract(const ArchiveView& archive, int32_t nOffset, CFile& dest, const ContentCheck* pCheck = nullptr,
                 uint64_t* pnSize = nullptr, DeferredDigest* pDeferred = nullptr, const SolidSpan* pSpan = nullptr);
    bool Read(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent);

    // Where the digests are taken while the next chunks are made; nullptr (the default): on the
    // extracting thread. Not owned.
    void SetChunkHasher(ChunkHasher* pHasher) { m_pHasher = pHasher; }
    // Where solid blocks are decoded ahead of the reader; nullptr (the default): each block is
    // decoded on the extracting thread as it is read. Not owned.
    void SetBlockStream(BlockStream* pStream);

private:
    bool ExtractInto(const ArchiveView& archive, int32_t nOffset, EntrySink& sink);
    bool ExtractCompressed(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header);
    bool ExtractStored(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header);
    bool ExtractSolid(const ArchiveView& archive, int32_t nOffset, const SolidSpan& span, EntrySink& sink);
    // The buffer of kExtractChunkSize bytes, allocated at its first use.
    unsigned char* Buffer(std::unique_ptr<unsigned char[]>& buffer);

    // A chunk for the sink: the hasher's buffer when it takes the digest.
    unsigned char* NextChunk(const EntrySink& sink);

    std::unique_ptr<unsigned char[]> m_chunk;       // a stored entry's bytes, or inflated output
    std::unique_ptr<unsigned char[]> m_compressed;  // the stored bytes of a compressed entry
    std::unique_ptr<z_stream> m_pStream;
    // Made at the first solid span: a setup program without solid blocks never holds a dictionary.
    std::unique_ptr<SolidBlockReader> m_pSolid;
    BlockStream* m_pBlockStream = nullptr;
    ChunkHasher* m_pHasher = nullptr;
};

// The same into memory: *pContent receives the whole content. An entry whose content is
// longer than nMaxSize is refused (false), so a damaged size cannot exhaust memory.
bool ReadArchiveEntry(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent);
