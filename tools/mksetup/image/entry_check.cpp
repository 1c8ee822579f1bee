// Streaming checks and reads of archive entries.
#include "entry_check.h"

#include <functional>
#include <stdexcept>
#include <vector>
#include <zlib.h>
#include "archive/content_crc.h"

namespace {

constexpr size_t kChunk = 1 << 18;

using Sink = std::function<void(const unsigned char*, size_t)>;

// Walks the entry's content, handing it to sink in pieces; returns the problem or "".
std::string WalkEntry(ByteSource& source, int64_t nOffset, const ArchiveEntryHeader& h, const Sink& sink)
{
    const uint64_t nData = uint64_t(nOffset) + kArchiveEntryHeaderSize;
    if (h.nStoredSize < 0)
        return "negative stored size " + std::to_string(h.nStoredSize);
    if (uint64_t(h.nStoredSize) > source.Size() - nData)
        return "data runs past the end (" + std::to_string(h.nStoredSize) + " bytes declared, " +
               std::to_string(source.Size() - nData) + " there)";
    std::vector<unsigned char> in(kChunk);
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
    if (h.nUncompressedSize < 0)
        return "negative size " + std::to_string(h.nUncompressedSize);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return "zlib cannot start";
    std::vector<unsigned char> out(kChunk);
    uint64_t nProduced = 0, nConsumed = 0;
    int rc = Z_OK;
    std::string problem;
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
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0))
            problem = std::string("zlib stream is corrupt (") + (z.msg ? z.msg : "error " + std::to_string(rc)) + ")";
        else if (nProduced > uint64_t(h.nUncompressedSize))
            problem = "inflates to more than the declared " + std::to_string(h.nUncompressedSize) + " bytes";
        else if (nOut)
            sink(out.data(), nOut);
    }
    inflateEnd(&z);
    if (problem.empty() && nProduced != uint64_t(h.nUncompressedSize))
        problem = "inflates to " + std::to_string(nProduced) + " bytes, not the declared " +
                  std::to_string(h.nUncompressedSize);
    return problem;
}

}  // namespace

EntryCheck CheckEntry(ByteSource& source, int64_t nOffset, bool bData)
{
    EntryCheck check;
    unsigned char bytes[kArchiveEntryHeaderSize];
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
    if (check.header.dwMagic != kArchiveEntryMagic) {
        check.problem = "no entry at offset " + std::to_string(nOffset) + " (wrong magic)";
        return check;
    }
    check.bHeaderFound = true;
    if (bData)
        check.problem = WalkEntry(source, nOffset, check.header, [](const unsigned char*, size_t) {});
    return check;
}

EntryCheck CheckEntryCrc(ByteSource& source, int64_t nOffset, uint32_t* pnCrc, Sha256Digest* pDigest)
{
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
