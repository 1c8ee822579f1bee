// Streaming checks and reads of archive entries.
#include "entry_check.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>
#include <lzma.h>
#include <zlib.h>
#include "archive/content_crc.h"

namespace {

// Size of each read and output buffer, 262144 bytes. It is used here and for both of the Decoder's
// buffers.
constexpr size_t kChunk = 1 << 18;

using Sink = std::function<void(const unsigned char*, size_t)>;

// Walks the entry's content, handing it to sink in pieces; returns the problem or "".
std::string WalkEntry(ByteSource& source, int64_t nOffset, const ArchiveEntryHeader& h, const Sink& sink)
{
    // Source offset of the entry's data, just past its fixed-size header. Callers have already run
    // CheckEntry, so nOffset is non-negative and the header lies inside the source, which keeps
    // the subtraction below from wrapping.
    const uint64_t nData = uint64_t(nOffset) + kArchiveEntryHeaderSize;
    // Tested before the unsigned comparison below. There, a negative size would become a huge
    // value and be reported as running past the end.
    if (h.nStoredSize < 0)
        return "negative stored size " + std::to_string(h.nStoredSize);
    if (uint64_t(h.nStoredSize) > source.Size() - nData)
        return "data runs past the end (" + std::to_string(h.nStoredSize) + " bytes declared, " +
               std::to_string(source.Size() - nData) + " there)";
    // A solid block is checked by decoding its whole declared content from position 0. Since nSize
    // equals the block's own content size, the walk never continues into the next block. Bytes of
    // the LZMA stream beyond that size are not read.
    if (h.dwMagic == kSolidBlockMagic) {
        SolidSpanWalker walker;
        return walker.Walk(source, nOffset, 0, h.nUncompressedSize, sink);
    }
    std::vector<unsigned char> in(kChunk);
    // Stored entry: the content is the data itself, passed on in chunks. For example, 600000 bytes
    // go out as 262144, 262144 and 75712.
    if (h.dwCompressed == 0) {
        if (h.nUncompressedSize != h.nStoredSize)
            return "stored entry declares " + std::to_string(h.nUncompressedSize) + " bytes but holds " +
                   std::to_string(h.nStoredSize);
        for (uint64_t done = 0; done < uint64_t(h.nStoredSize);) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, uint64_t(h.nStoredSize) - done));
            if (!source.Read(nData + done, in.data(), n))
                return "cannot read the data";
            sink(in.data(), n);
            done += n;
        }
        return "";
    }
    // Tested before the declared size is cast to unsigned for the comparisons below.
    if (h.nUncompressedSize < 0)
        return "negative size " + std::to_string(h.nUncompressedSize);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return "zlib cannot start";
    std::vector<unsigned char> out(kChunk);
    uint64_t nProduced = 0, nConsumed = 0;
    int rc = Z_OK;
    std::string problem;
    // Each pass refills the input when it is empty, then inflates into a fresh output buffer.
    // Running out of stored bytes before Z_STREAM_END is reported as a cut-short stream, which
    // also ends the loop when inflate can make no more progress.
    while (rc != Z_STREAM_END && problem.empty()) {
        if (z.avail_in == 0) {
            if (nConsumed == uint64_t(h.nStoredSize)) {
                problem = "zlib stream is cut short";
                break;
            }
            size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, uint64_t(h.nStoredSize) - nConsumed));
            if (!source.Read(nData + nConsumed, in.data(), n)) {
                problem = "cannot read the data";
                break;
            }
            nConsumed += n;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        size_t nOut = out.size() - z.avail_out;
        nProduced += nOut;
        // Z_BUF_ERROR with no input left only means inflate needs more. The next pass refills the
        // input or reports the cut.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0))
            problem = std::string("zlib stream is corrupt (") + (z.msg ? z.msg : "error " + std::to_string(rc)) + ")";
        else if (nProduced > uint64_t(h.nUncompressedSize))
            problem = "inflates to more than the declared " + std::to_string(h.nUncompressedSize) + " bytes";
        else if (nOut)
            sink(out.data(), nOut);
    }
    // Reached on every path after a successful inflateInit, which frees zlib's state.
    inflateEnd(&z);
    // Catches a stream that ends with less content than declared.
    if (problem.empty() && nProduced != uint64_t(h.nUncompressedSize))
        problem = "inflates to " + std::to_string(nProduced) + " bytes, not the declared " +
                  std::to_string(h.nUncompressedSize);
    return problem;
}

}  // namespace

// One solid block's LZMA stream, decoded forwards by liblzma.
struct SolidSpanWalker::Decoder {
    // Persists across Walk calls, so a later span in the same block resumes decoding instead of
    // starting over.
    lzma_stream stream = LZMA_STREAM_INIT;
    // True only after a successful Open. Walk clears it after any problem.
    bool bOpen = false;
    ByteSource* pSource = nullptr;
    int64_t nOffset = -1;
    int64_t nStored = 0;
    int64_t nContent = 0;
    // Content bytes decoded so far in the current block.
    int64_t nPos = 0;
    // Next source offset to read stored bytes from, and how many of the block's stored bytes
    // remain unread.
    uint64_t nReadAt = 0;
    uint64_t nStoredLeft = 0;
    std::vector<uint8_t> in = std::vector<uint8_t>(kChunk);
    std::vector<uint8_t> out = std::vector<uint8_t>(kChunk);

    ~Decoder() { lzma_end(&stream); }

    std::string Open(ByteSource& source, int64_t nBlock)
    {
        // Cleared first, so a failed Open never leaves a decoder that Walk would resume.
        bOpen = false;
        EntryCheck check = CheckEntry(source, nBlock, false);
        if (!check.problem.empty())
            return check.problem;
        const ArchiveEntryHeader& h = check.header;
        const uint64_t nData = uint64_t(nBlock) + kArchiveEntryHeaderSize;
        if (h.dwMagic != kSolidBlockMagic)
            return "no solid block at offset " + std::to_string(nBlock);
        if (h.dwCompressed != kSolidMethodLzma)
            return "solid block of unknown method " + std::to_string(h.dwCompressed);
        // The stored data must hold at least the LZMA properties, and the content must be
        // non-empty.
        if (h.nUncompressedSize <= 0 || h.nStoredSize < int32_t(kLzmaPropsSize))
            return "solid block with impossible sizes (" + std::to_string(h.nStoredSize) + " stored, " +
                   std::to_string(h.nUncompressedSize) + " of content)";
        if (uint64_t(h.nStoredSize) > source.Size() - nData)
            return "data runs past the end (" + std::to_string(h.nStoredSize) + " bytes declared, " +
                   std::to_string(source.Size() - nData) + " there)";
        // The stored data starts with the raw LZMA1 properties. The rest is a headerless stream
        // for lzma_raw_decoder.
        uint8_t props[kLzmaPropsSize];
        if (!source.Read(nData, props, sizeof props))
            return "cannot read the data";
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, props, sizeof props) != LZMA_OK)
            return "the solid block's LZMA properties are not valid";
        lzma_ret rc = lzma_raw_decoder(&stream, filters);
        // lzma_properties_decode allocates the options with malloc. They are freed before rc is
        // tested, so both outcomes release them.
        std::free(filters[0].options);
        if (rc != LZMA_OK)
            return "liblzma cannot start a decoder (error " + std::to_string(int(rc)) + ")";
        // Drops any input left from a previous block, so the first Decode reads from this block's
        // stream.
        stream.avail_in = 0;
        pSource = &source;
        nOffset = nBlock;
        nStored = h.nStoredSize;
        nContent = h.nUncompressedSize;
        nPos = 0;
        nReadAt = nData + kLzmaPropsSize;
        nStoredLeft = uint64_t(h.nStoredSize) - kLzmaPropsSize;
        bOpen = true;
        return "";
    }

    // Decodes n bytes of content, handing them to sink when it is given.
    std::string Decode(int64_t n, const Sink* sink)
    {
        // Runs until exactly n bytes have been made. A sink of nullptr discards them, which is how
        // Walk skips forward.
        while (n > 0) {
            if (stream.avail_in == 0 && nStoredLeft > 0) {
                size_t nIn = static_cast<size_t>(std::min<uint64_t>(in.size(), nStoredLeft));
                if (!pSource->Read(nReadAt, in.data(), nIn))
                    return "cannot read the data";
                nReadAt += nIn;
                nStoredLeft -= nIn;
                stream.next_in = in.data();
                stream.avail_in = nIn;
            }
            // Output is capped at what is still wanted. The decoder keeps the rest of the block
            // for the next call, so a span can stop mid-block.
            size_t nWant = static_cast<size_t>(std::min<int64_t>(int64_t(out.size()), n));
            stream.next_out = out.data();
            stream.avail_out = nWant;
            lzma_ret rc = lzma_code(&stream, LZMA_RUN);
            size_t nMade = nWant - stream.avail_out;
            if (nMade && sink)
                (*sink)(out.data(), nMade);
            nPos += int64_t(nMade);
            n -= int64_t(nMade);
            // The stream ended before the block's declared content was all produced.
            if (n > 0 && rc == LZMA_STREAM_END)
                return "the solid block's LZMA stream ends before its declared size";
            if (rc != LZMA_OK && rc != LZMA_STREAM_END)
                return "the solid block's LZMA stream is corrupt (liblzma error " + std::to_string(int(rc)) + ")";
            // No output, no input in hand and no stored bytes left means the stream is truncated.
            // Without this test the loop would spin forever.
            if (nMade == 0 && stream.avail_in == 0 && nStoredLeft == 0)
                return "the solid block's LZMA stream is cut short";
        }
        return "";
    }
};

SolidSpanWalker::SolidSpanWalker() = default;
SolidSpanWalker::~SolidSpanWalker() = default;

std::string SolidSpanWalker::Walk(ByteSource& source, int64_t nOffset, int64_t nPos, int64_t nSize, const Sink& sink)
{
    if (nPos < 0 || nSize < 0)
        return "no valid SolidPos or Size";
    if (!m_pDecoder)
        m_pDecoder = std::make_unique<Decoder>();
    Decoder& d = *m_pDecoder;
    // An open decoder on the same source and block is reused only when the span does not start
    // behind it. For example, after a span ending at 1000, a span at 1500 decodes and discards 500
    // bytes, while a span at 800 reopens and decodes 800.
    bool bAhead = d.bOpen && d.pSource == &source && d.nOffset == nOffset && nPos >= d.nPos;
    std::string problem = bAhead ? "" : d.Open(source, nOffset);
    // nPos equal to nContent is allowed: the span then starts in the next block.
    if (problem.empty() && nPos > d.nContent)
        problem = "SolidPos " + std::to_string(nPos) + " lies beyond the block's " + std::to_string(d.nContent) +
                  " bytes";
    if (problem.empty())
        problem = d.Decode(nPos - d.nPos, nullptr);
    // A span longer than what is left of the block continues into the block stored right after it.
    // For example, with nContent 1000, nPos 900 and nSize 250, 100 bytes come from this block and
    // 150 from the next.
    for (int64_t nLeft = nSize; problem.empty() && nLeft > 0;) {
        if (d.nPos == d.nContent) {
            // After the span crosses into a later block, d.nOffset names that block. A following
            // call with the first block's offset then reopens that block from its start.
            problem = d.Open(source, d.nOffset + int64_t(kArchiveEntryHeaderSize) + d.nStored);
            if (!problem.empty()) {
                problem = "the content goes on past its block, but the next is not one: " + problem;
                break;
            }
        }
        int64_t n = std::min(nLeft, d.nContent - d.nPos);
        problem = d.Decode(n, &sink);
        nLeft -= n;
    }
    // After a failure the decoder's position is unknown, so the next call must reopen.
    if (!problem.empty())
        d.bOpen = false;
    return problem;
}

// *pnCrc and *pDigest are written only when the walk succeeds. On a problem they keep their former
// values.
std::string SolidSpanWalker::SpanCrc(ByteSource& source, int64_t nOffset, int64_t nPos, int64_t nSize,
                                     uint32_t* pnCrc, Sha256Digest* pDigest)
{
    uint32_t nCrc = 0;
    Sha256 sha;
    std::string problem = Walk(source, nOffset, nPos, nSize, [&](const unsigned char* p, size_t n) {
        nCrc = UpdateCrc32(nCrc, p, n);
        if (pDigest)
            sha.Update(p, n);
    });
    if (problem.empty()) {
        *pnCrc = nCrc;
        if (pDigest)
            *pDigest = sha.Finish();
    }
    return problem;
}

EntryCheck CheckEntry(ByteSource& source, int64_t nOffset, bool bData)
{
    EntryCheck check;
    unsigned char bytes[kArchiveEntryHeaderSize];
    // Both the offset and the whole header must lie inside the source. The negative test comes
    // first, before the cast to unsigned.
    if (nOffset < 0 || uint64_t(nOffset) + kArchiveEntryHeaderSize > source.Size()) {
        check.problem = "offset " + std::to_string(nOffset) + " is outside the archive (" +
                        std::to_string(source.Size()) + " bytes)";
        return check;
    }
    if (!source.Read(uint64_t(nOffset), bytes, sizeof bytes)) {
        check.problem = "cannot read the header";
        return check;
    }
    check.header = DecodeEntryHeader(bytes);
    if (check.header.dwMagic != kArchiveEntryMagic && check.header.dwMagic != kSolidBlockMagic) {
        check.problem = "no entry at offset " + std::to_string(nOffset) + " (wrong magic)";
        return check;
    }
    // Set once the magic matches, even if the data check below then fails.
    check.bHeaderFound = true;
    // The data is walked with a sink that discards it, so only its structure and sizes are
    // checked.
    if (bData)
        check.problem = WalkEntry(source, nOffset, check.header, [](const unsigned char*, size_t) {});
    return check;
}

EntryCheck CheckEntryCrc(ByteSource& source, int64_t nOffset, uint32_t* pnCrc, Sha256Digest* pDigest)
{
    // Only the header is checked here. The data is walked once below, taking the sums on the way,
    // rather than once more inside CheckEntry.
    EntryCheck check = CheckEntry(source, nOffset, false);
    if (!check.problem.empty())
        return check;
    uint32_t nCrc = 0;
    Sha256 sha;
    check.problem = WalkEntry(source, nOffset, check.header, [&](const unsigned char* p, size_t n) {
        nCrc = UpdateCrc32(nCrc, p, n);
        if (pDigest)
            sha.Update(p, n);
    });
    if (check.problem.empty()) {
        *pnCrc = nCrc;
        if (pDigest)
            *pDigest = sha.Finish();
    }
    return check;
}

std::string ReadEntryContent(ByteSource& source, int64_t nOffset, uint64_t nLimit)
{
    EntryCheck check = CheckEntry(source, nOffset, false);
    if (!check.problem.empty())
        throw std::runtime_error(check.problem);
    // Refused on the declared size before any data is read. A negative size becomes a huge
    // unsigned value here.
    if (uint64_t(check.header.nUncompressedSize) > nLimit)
        throw std::runtime_error("entry of " + std::to_string(check.header.nUncompressedSize) + " bytes is too large to show");
    std::string content;
    std::string problem = WalkEntry(source, nOffset, check.header, [&](const unsigned char* p, size_t n) {
        content.append(reinterpret_cast<const char*>(p), n);
    });
    if (!problem.empty())
        throw std::runtime_error(problem);
    return content;
}

// Bytes written before a problem is found stay in out. An exception thrown from the sink passes
// out through WalkEntry.
void CopyEntryContent(ByteSource& source, int64_t nOffset, FILE* out)
{
    EntryCheck check = CheckEntry(source, nOffset, false);
    if (!check.problem.empty())
        throw std::runtime_error(check.problem);
    std::string problem = WalkEntry(source, nOffset, check.header, [&](const unsigned char* p, size_t n) {
        if (std::fwrite(p, 1, n, out) != n)
            throw std::runtime_error("cannot write a temporary file");
    });
    if (!problem.empty())
        throw std::runtime_error(problem);
}
