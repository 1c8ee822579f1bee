// Part and file checksums, block sums of the data archive, the build's identity.
#include "build_sums.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>
#include "archive/content_crc.h"
#include "builder_limits.h"
#include "file_bytes.h"

std::string CrcText(uint32_t nCrc)
{
    // The extra char holds the terminator that the conversion to std::string reads up to.
    char text[kCrcTextLength + 1];
    FormatCrc32(nCrc, text);
    return text;
}

std::string Sha256Text(const Sha256Digest& digest)
{
    char text[kSha256TextLength + 1];
    FormatSha256(digest, text);
    return text;
}

Sha256Digest RangeSha256(FILE* file, const std::string& name, uint64_t nBegin, uint64_t nEnd)
{
    Sha256 sha;
    std::vector<unsigned char> buffer(kReadChunk);
    if (fseeko(file, static_cast<off_t>(nBegin), SEEK_SET) != 0)
        throw std::runtime_error("cannot read " + name + ": " + ErrnoText());
    // Requires nBegin <= nEnd. The range is read in chunks of at most kReadChunk bytes, and a
    // short read is reported as an error or a cut-short file.
    for (uint64_t nLeft = nEnd - nBegin; nLeft > 0;) {
        size_t nWant = static_cast<size_t>(std::min<uint64_t>(nLeft, buffer.size()));
        if (std::fread(buffer.data(), 1, nWant, file) != nWant)
            throw std::runtime_error("cannot read " + name + ": " + (std::ferror(file) ? ErrnoText() : "it is cut short"));
        sha.Update(buffer.data(), nWant);
        nLeft -= nWant;
    }
    return sha.Finish();
}

std::string BuildIdText(const std::vector<uint32_t>& partCrcs, const std::vector<uint64_t>& partSizes,
                        const std::vector<uint32_t>& fileCrcs)
{
    // crc32_combine appends part i's CRC, given its length, to the CRC of everything before it.
    // This yields the CRC of the whole archive without reading it again. Starting from 0 works
    // because 0 is the CRC of no bytes. The loop stops at the shorter of the two lists.
    uint32_t nWhole = 0;
    for (size_t i = 0; i < partCrcs.size() && i < partSizes.size(); ++i)
        nWhole = static_cast<uint32_t>(crc32_combine(nWhole, partCrcs[i], static_cast<z_off_t>(partSizes[i])));
    uint32_t nFiles = 0;
    // The files are summed as their 8-digit texts in list order, so reordering the files changes
    // the identity.
    for (uint32_t nCrc : fileCrcs) {
        std::string text = CrcText(nCrc);
        nFiles = UpdateCrc32(nFiles, text.data(), text.size());
    }
    return CrcText(nWhole) + CrcText(nFiles);
}

void BlockCrcs::Add(const void* p, size_t n)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    while (n > 0) {
        // nInBlock is how much of the current block is already summed, and nTake stops at the
        // block's end so no CRC crosses a boundary. Example: with m_nSize 1048000 and n 1000, 576
        // bytes complete the block and 424 bytes start the next one.
        uint64_t nInBlock = m_nSize % kBlockSize;
        size_t nTake = static_cast<size_t>(std::min<uint64_t>(n, kBlockSize - nInBlock));
        m_nCurrent = UpdateCrc32(m_nCurrent, bytes, nTake);
        bytes += nTake;
        n -= nTake;
        m_nSize += nTake;
        // A full block's CRC is stored and m_nCurrent restarts at 0. A final partial block stays
        // in m_nCurrent and is never listed.
        if (m_nSize % kBlockSize == 0) {
            m_blocks.push_back(m_nCurrent);
            m_nCurrent = 0;
        }
    }
}

// CRC-32 of bytes read from file at nBegin .. nEnd - 1.
static uint32_t ReadCrc(FILE* file, const std::string& name, uint64_t nBegin, uint64_t nEnd)
{
    uint32_t nCrc = 0;
    // An empty range gives 0, the CRC of no bytes, which the combines below leave neutral.
    if (nBegin >= nEnd)
        return nCrc;
    if (fseeko(file, off_t(nBegin), SEEK_SET) != 0)
        throw std::runtime_error("cannot seek in " + name + ": " + ErrnoText());
    std::vector<unsigned char> buffer(1 << 16);
    for (uint64_t nLeft = nEnd - nBegin; nLeft > 0;) {
        size_t nWant = static_cast<size_t>(std::min<uint64_t>(nLeft, buffer.size()));
        if (std::fread(buffer.data(), 1, nWant, file) != nWant)
            throw std::runtime_error("cannot read " + name + ": it ended early or failed");
        nCrc = UpdateCrc32(nCrc, buffer.data(), nWant);
        nLeft -= nWant;
    }
    return nCrc;
}

uint32_t BlockCrcs::RangeCrc(FILE* file, const std::string& name, uint64_t nBegin, uint64_t nEnd) const
{
    // nFirstBlock rounds nBegin up to the first whole block inside the range. nEndBlock rounds
    // nEnd down, capped at the number of complete blocks. Example: nBegin 100 and nEnd 3 MiB + 5
    // use stored blocks 1 and 2, and read only bytes 100 up to 1 MiB and 3 MiB up to 3 MiB + 5.
    const uint64_t nFirstBlock = (nBegin + kBlockSize - 1) / kBlockSize;
    const uint64_t nEndBlock = std::min<uint64_t>(nEnd / kBlockSize, m_blocks.size());
    // No whole stored block lies inside the range, so all of it is read.
    if (nFirstBlock >= nEndBlock)
        return ReadCrc(file, name, nBegin, nEnd);
    uint32_t nCrc = ReadCrc(file, name, nBegin, nFirstBlock * kBlockSize);
    for (uint64_t b = nFirstBlock; b < nEndBlock; ++b)
        nCrc = static_cast<uint32_t>(crc32_combine(nCrc, m_blocks[b], static_cast<z_off_t>(kBlockSize)));
    uint32_t nTail = ReadCrc(file, name, nEndBlock * kBlockSize, nEnd);
    // The tail's length is passed to the combine, and an empty tail adds nothing.
    return static_cast<uint32_t>(crc32_combine(nCrc, nTail, static_cast<z_off_t>(nEnd - nEndBlock * kBlockSize)));
}
