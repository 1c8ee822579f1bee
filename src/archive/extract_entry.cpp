// ExtractArchiveEntry and ReadArchiveEntry: one entry from an archive to a file or to memory.
#include "extract_entry.h"

#include <cstdint>
#include <memory>
#include <zlib.h>
#include "content_crc.h"
#include "sha256.h"
#include "solid_block_reader.h"

namespace {

// The system's error for a seek before the start of a file (ERROR_NEGATIVE_SEEK).
constexpr DWORD kNegativeSeekError = 131;

}  // namespace

// Where an entry's content goes: a file from its current position, or a string, and what the
// content must match. A failed entry is taken back, so the destination receives nothing of it
// (a file that failed a write keeps its error, and its owner deletes it).
class EntrySink {
public:
    EntrySink(CFile& file, const ContentCheck* pCheck, ChunkHasher* pHasher, DeferredDigest* pDeferred)
        : m_pFile(&file), m_nStart(file.GetPosition()), m_pCheck(pCheck), m_pHasher(pHasher), m_pDeferred(pDeferred)
    {
    }
    explicit EntrySink(std::string& text) : m_pText(&text) { text.clear(); }
    ~EntrySink()
    {
        // A content left unfinished still ends, so that the hasher's next one starts afresh.
        if (m_bHashedElsewhere)
            m_pHasher->End(Sha256Digest());
    }
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;

    // Called once the content's length is known: a digest compared later, or of more than one
    // chunk, is taken by the hasher while the next chunks are made; one compared at once of a
    // single chunk is taken here, which costs less than the hand-over (and a run of a few small
    // files starts no thread).
    void Start(int64_t nContentSize)
    {
        if (m_pCheck && m_pCheck->bDigest && m_pHasher && (m_pDeferred || nContentSize > kExtractChunkSize))
            m_bHashedElsewhere = true;
    }
    bool IsHashedElsewhere() const { return m_bHashedElsewhere; }

    // False when the file could not be written.
    bool Put(const unsigned char* p, UINT n)
    {
        if (m_bHashedElsewhere)
            m_pHasher->Add(n);
        else if (m_pCheck && m_pCheck->bDigest)
            m_sha.Update(p, n);
        else if (m_pCheck && m_pCheck->bCrc)
            m_nCrc = UpdateCrc32(m_nCrc, p, n);
        m_nSize += n;
        if (m_pFile)
            return m_pFile->Write(p, n);
        m_pText->append(reinterpret_cast<const char*>(p), n);
        return true;
    }
    // Whether everything put matches the check, or, for a deferred digest, may still; called
    // once, at the end.
    bool Matches()
    {
        if (!m_pCheck)
            return true;
        if (m_bHashedElsewhere) {
            m_bHashedElsewhere = false;
            uint32_t nTicket = m_pHasher->End(m_pCheck->digest);
            if (m_pDeferred) {
                m_pDeferred->bPending = true;
                m_pDeferred->nTicket = nTicket;
                return true;
            }
            return m_pHasher->Verdict(nTicket);
        }
        if (m_pCheck->bDigest)
            return m_sha.Finish() == m_pCheck->digest;
        return !m_pCheck->bCrc || m_nCrc == m_pCheck->nCrc;
    }
    uint64_t Size() const { return m_nSize; }
    void TakeBack()
    {
        if (m_pFile)
            m_pFile->SetLength(m_nStart);
        else
            m_pText->clear();
    }

private:
    CFile* m_pFile = nullptr;
    std::string* m_pText = nullptr;
    int64_t m_nStart = 0;
    const ContentCheck* m_pCheck = nullptr;
    ChunkHasher* m_pHasher = nullptr;
    DeferredDigest* m_pDeferred = nullptr;
    bool m_bHashedElsewhere = false;
    Sha256 m_sha;
    uint32_t m_nCrc = 0;
    uint64_t m_nSize = 0;
};

namespace {

// Reads and checks the header at nOffset of the view; leaves the file at the entry's data.
bool ReadEntryHeader(const ArchiveView& archive, int32_t nOffset, ArchiveEntryHeader* pHeader)
{
    if (nOffset > archive.nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return false;
    // A negative offset passes the bound test; the seek before the archive's start fails, as
    // it does in a file of its own, and never reads the bytes in front of the view.
    if (nOffset < 0) {
        archive.pFile->SetError(CFileException::badSeek, kNegativeSeekError);
        return false;
    }
    if (archive.pFile->Seek(archive.nStart + nOffset, CFile::begin) < 0)
        return false;
    unsigned char bytes[kArchiveEntryHeaderSize];
    if (archive.pFile->Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    *pHeader = DecodeEntryHeader(bytes);
    if (pHeader->dwMagic != kArchiveEntryMagic)
        return false;
    int64_t nAvailable = archive.nLength - nOffset - static_cast<int64_t>(kArchiveEntryHeaderSize);
    return pHeader->nStoredSize >= 0 && pHeader->nStoredSize <= nAvailable;
}

}  // namespace

int64_t EntryContentSize(const ArchiveView& archive, int32_t nOffset)
{
    ArchiveEntryHeader header;
    if (nOffset < 0 || !ReadEntryHeader(archive, nOffset, &header))
        return -1;
    return header.dwCompressed != 0 ? header.nUncompressedSize : header.nStoredSize;
}

ArchiveView WholeArchive(CFile& file)
{
    ArchiveView view;
    view.pFile = &file;
    view.nLength = file.GetLength();
    return view;
}

EntryExtractor::EntryExtractor() = default;

EntryExtractor::~EntryExtractor()
{
    if (m_pStream) {
        inflateEnd(m_pStream.get());
    }
}

unsigned char* EntryExtractor::Buffer(std::unique_ptr<unsigned char[]>& buffer)
{
    if (!buffer)
        buffer.reset(new unsigned char[kExtractChunkSize]);
    return buffer.get();
}

unsigned char* EntryExtractor::NextChunk(const EntrySink& sink)
{
    return sink.IsHashedElsewhere() ? m_pHasher->NextBuffer() : Buffer(m_chunk);
}

// Inflates chunk by chunk straight into the sink, so memory stays bounded whatever the
// entry's size. A stream that fails, or yields more or less than the declared size, is
// taken back.
bool EntryExtractor::ExtractCompressed(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header)
{
    if (header.nUncompressedSize < 0)
        return false;
    unsigned char* pInput = Buffer(m_compressed);
    // One inflate state for every entry: reset instead of set up anew. Its allocations go
    // through zlib's malloc, so a state that cannot be set up is out of memory.
    if (!m_pStream) {
        std::unique_ptr<z_stream> stream(new z_stream());
        if (inflateInit(stream.get()) != Z_OK)
            return false;
        m_pStream = std::move(stream);
    } else if (inflateReset(m_pStream.get()) != Z_OK) {
        return false;
    }
    z_stream& stream = *m_pStream;
    stream.avail_in = 0;

    int32_t nLeft = header.nStoredSize;
    int64_t nProduced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            UINT n = static_cast<UINT>(nLeft < kExtractChunkSize ? nLeft : kExtractChunkSize);
            // The stored data ends before the stream does.
            if (n == 0 || archive.Read(pInput, n) != n)
                break;
            nLeft -= static_cast<int32_t>(n);
            stream.next_in = pInput;
            stream.avail_in = n;
        }
        unsigned char* pOutput = NextChunk(sink);
        stream.next_out = pOutput;
        stream.avail_out = kExtractChunkSize;
        rc = inflate(&stream, Z_NO_FLUSH);
        // With fresh output space, only a lack of input may stop progress.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && stream.avail_in == 0))
            break;
        UINT nOut = kExtractChunkSize - stream.avail_out;
        nProduced += nOut;
        if (nProduced > header.nUncompressedSize || !sink.Put(pOutput, nOut))
            break;
    }
    if (rc == Z_STREAM_END && nProduced == header.nUncompressedSize)
        return true;
    sink.TakeBack();
    return false;
}

bool EntryExtractor::ExtractStored(CFile& archive, EntrySink& sink, const ArchiveEntryHeader& header)
{
    for (int32_t nDone = 0; nDone < header.nStoredSize;) {
        unsigned char* pBuffer = NextChunk(sink);
        int32_t n = header.nStoredSize - nDone;
        if (n > kExtractChunkSize)
            n = kExtractChunkSize;
        // Only bytes actually read may reach the destination.
        if (archive.Read(pBuffer, static_cast<UINT>(n)) != static_cast<UINT>(n) ||
            !sink.Put(pBuffer, static_cast<UINT>(n))) {
            sink.TakeBack();
            return false;
        }
        nDone += n;
    }
    return true;
}

void EntryExtractor::SetBlockStream(BlockStream* pStream)
{
    m_pBlockStream = pStream;
    if (m_pSolid)
        m_pSolid->SetBlockStream(pStream);
}

bool EntryExtractor::ExtractSolid(const ArchiveView& archive, int32_t nOffset, const SolidSpan& span,
                                  EntrySink& sink)
{
    if (!m_pSolid) {
        m_pSolid.reset(new SolidBlockReader());
        m_pSolid->SetBlockStream(m_pBlockStream);
    }
    if (span.nPos < 0 || span.nSize < 0 || !m_pSolid->Seek(archive, nOffset, span.nPos))
        return false;
    sink.Start(span.nSize);
    for (int64_t nLeft = span.nSize; nLeft > 0;) {
        // A content longer than its block's rest goes on at the start of the next block.
        if (m_pSolid->AtEnd()) {
            int64_t nNext = m_pSolid->NextOffset();
            if (nNext > INT32_MAX || !m_pSolid->Seek(archive, static_cast<int32_t>(nNext), 0)) {
                sink.TakeBack();
                return false;
            }
        }
        unsigned char* pBuffer = NextChunk(sink);
        int32_t n = static_cast<int32_t>(nLeft < kExtractChunkSize ? nLeft : kExtractChunkSize);
        int32_t nMade = m_pSolid->Read(pBuffer, n);
        if (nMade <= 0 || !sink.Put(pBuffer, static_cast<UINT>(nMade))) {
            sink.TakeBack();
            return false;
        }
        nLeft -= nMade;
    }
    return true;
}

bool EntryExtractor::ExtractInto(const ArchiveView& archive, int32_t nOffset, EntrySink& sink)
{
    ArchiveEntryHeader header;
    if (!ReadEntryHeader(archive, nOffset, &header))
        return false;
    sink.Start(header.dwCompressed != 0 ? header.nUncompressedSize : header.nStoredSize);
    if (header.dwCompressed != 0)
        return ExtractCompressed(*archive.pFile, sink, header);
    return ExtractStored(*archive.pFile, sink, header);
}

bool EntryExtractor::Extract(const ArchiveView& archive, int32_t nOffset, CFile& dest, const ContentCheck* pCheck,
                             uint64_t* pnSize, DeferredDigest* pDeferred, const SolidSpan* pSpan)
{
    if (pDeferred)
        pDeferred->bPending = false;
    EntrySink sink(dest, pCheck, m_pHasher, pDeferred);
    if (!(pSpan ? ExtractSolid(archive, nOffset, *pSpan, sink) : ExtractInto(archive, nOffset, sink)))
        return false;
    if (!sink.Matches()) {
        sink.TakeBack();
        return false;
    }
    if (pnSize)
        *pnSize = sink.Size();
    return true;
}

bool EntryExtractor::Read(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent)
{
    ArchiveEntryHeader header;
    if (!ReadEntryHeader(archive, nOffset, &header))
        return false;
    int32_t nSize = header.dwCompressed != 0 ? header.nUncompressedSize : header.nStoredSize;
    if (nSize < 0 || nSize > nMaxSize)
        return false;
    EntrySink sink(*pContent);
    pContent->reserve(static_cast<size_t>(nSize));
    return ExtractInto(archive, nOffset, sink);
}

bool ExtractArchiveEntry(const ArchiveView& archive, int32_t nOffset, CFile& dest)
{
    EntryExtractor extractor;
    return extractor.Extract(archive, nOffset, dest);
}

bool ReadArchiveEntry(const ArchiveView& archive, int32_t nOffset, int32_t nMaxSize, std::string* pContent)
{
    EntryExtractor extractor;
    return extractor.Read(archive, nOffset, nMaxSize, pContent);
}
