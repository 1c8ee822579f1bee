// Extraction of one archive entry to a file or to memory, and the zlib wrapper it uses.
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

// Inflates one zlib stream. On entry *pnDstLen is the capacity of pDst; on success
// it becomes the number of bytes produced and the result is true. On any zlib error
// (output too small, corrupt data, no memory) the result is false and *pnDstLen is
// left unchanged.
bool UncompressBuffer(const unsigned char* pSrc, uint32_t nSrcLen, unsigned char* pDst, uint32_t* pnDstLen);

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

// Takes a content's SHA-256 on another thread while the extractor makes its next chunk.
class ChunkHasher {
public:
    // Starts a new digest.
    virtual void Begin() = 0;
    // Waits until the chunk given before is hashed, then hands this one over: its bytes must
    // stay as they are until the next call of Add or Finish returns.
    virtual void Add(const unsigned char* p, size_t n) = 0;
    // Waits for the last chunk; the digest of everything added since Begin.
    virtual Sha256Digest Finish() = 0;

protected:
    ~ChunkHasher() = default;
};

class EntrySink;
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
    // fails too (taken back), checked as it is written: no second pass.
    // *pnSize, when given, receives the length of the content written.
    bool Extract(const ArchiveView& archive, int32_t nOffset, CFile& dest, const ContentCheck* pCheck = nullptr,
                 uint64_t* pnSize = nullptr);
    bool Read(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent);

    // Where the digests of contents longer than one chunk are taken while the next chunk is
    // made; nullptr (the default): on the extracting thread. Not owned.
    void SetChunkHasher(ChunkHasher* pHasher) { m_pHasher = pHasher; }

private:
    bool ExtractInto(const ArchiveView& archive, int32_t nOffset, EntrySink& sink);
    bool ExtractCompressed(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header);
    bool ExtractStored(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header);
    // The buffer of kExtractChunkSize bytes, allocated at its first use.
    unsigned char* Buffer(std::unique_ptr<unsigned char[]>& buffer);

    // A chunk for the sink: the two buffers take turns while a hasher reads the one before.
    unsigned char* NextChunk(const EntrySink& sink);

    std::unique_ptr<unsigned char[]> m_chunk;       // a stored entry's bytes, or inflated output
    std::unique_ptr<unsigned char[]> m_otherChunk;  // the same, while a hasher reads m_chunk
    std::unique_ptr<unsigned char[]> m_compressed;  // the stored bytes of a compressed entry
    std::unique_ptr<z_stream> m_pStream;
    ChunkHasher* m_pHasher = nullptr;
    bool m_bOtherChunk = false;
};

// The same into memory: *pContent receives the whole content. An entry whose content is
// longer than nMaxSize is refused (false), so a damaged size cannot exhaust memory.
bool ReadArchiveEntry(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent);

// Opens strArchive and strDest (created or truncated, or extended when bAppend is set) and
// extracts as above. False also when a file cannot be opened. A failure after the destination
// was opened leaves it as it was opened.
bool ExtractArchiveEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend);
