// Solid LZMA blocks: what the builder packs, the setup program's reader (the same portable code)
// gives back, in any order; mksetup verify's walker agrees; a damaged block is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include "archive/archive_writer.h"
#include "archive/content_crc.h"
#include "archive/extract_entry.h"
#include "framework/file.h"
#include "image/byte_source.h"
#include "image/entry_check.h"
#include "image/solid_packer.h"
#include "archive/solid_block_reader.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

constexpr uint64_t kBlock = 64 * 1024;

struct Packed {
    std::vector<std::string> contents;
    std::vector<int32_t> offsets;
    BuildSums sums;
    std::string archivePath;
};

// Packs files of the given sizes (text and noise by turns) into an archive of solid blocks.
Packed Pack(const ScratchFolder& dir, const std::vector<size_t>& sizes, unsigned nThreads = 2)
{
    Packed packed;
    std::vector<SourceFile> files;
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::string bytes = i % 2 ? RandomBytes(sizes[i], unsigned(i)) : TextBytes(sizes[i], unsigned(i));
        packed.contents.push_back(bytes);
        files.push_back(SourceFile{dir.Write("f" + std::to_string(i), bytes), bytes.size(), true, 1});
    }
    packed.archivePath = dir / "data.bin";
    ArchiveWriter writer;
    writer.Open(packed.archivePath);
    SolidOptions options;
    options.nBlockSize = kBlock;
    options.nThreads = nThreads;
    PackSolid(
        files, options,
        [&](const ArchiveEntryHeader& header, const std::string& data) {
            return writer.AppendEntry(header, data.data(), data.size());
        },
        &packed.offsets, &packed.sums, [](uint64_t) {});
    writer.Close();
    return packed;
}

// The setup program's decoding thread without the thread: each block handed over is decoded at
// once, so that the reader takes every block after the first whole.
class DecodedAtOnce : public BlockDecoder {
public:
    bool Post(int64_t nKey, std::unique_ptr<unsigned char[]> data, size_t nDataSize, size_t nContentSize) override
    {
        m_nKey = nKey;
        m_content.reset(new unsigned char[nContentSize]);
        m_bGood = DecodeSolidBlock(data.get(), nDataSize, m_content.get(), nContentSize);
        ++nPosted;
        return true;
    }
    bool Take(int64_t nKey, std::unique_ptr<unsigned char[]>* pContent) override
    {
        if (nKey != m_nKey || !m_bGood)
            return false;
        m_nKey = -1;
        *pContent = std::move(m_content);
        return true;
    }
    int nPosted = 0;

private:
    int64_t m_nKey = -1;
    bool m_bGood = false;
    std::unique_ptr<unsigned char[]> m_content;
};

// File i as the setup program extracts it, through one extractor for the whole run.
bool Extract(EntryExtractor& extractor, CFile& archive, const Packed& packed, size_t i, std::string* pContent,
             const ScratchFolder& dir)
{
    const SolidFileSpan& span = packed.sums.fileSpans[i];
    SolidSpan solid{span.nPos, int64_t(span.nSize)};
    CFile dest;
    std::string path = dir / ("out" + std::to_string(i));
    if (!dest.Open(CString(path.c_str()), CFile::modeCreate | CFile::modeReadWrite))
        return false;
    ContentCheck check;
    check.bDigest = true;
    check.digest = packed.sums.fileDigests[i];
    bool bDone = extractor.Extract(WholeArchive(archive), packed.offsets[i], dest, &check, nullptr, nullptr,
                                   span.nPos >= 0 ? &solid : nullptr);
    dest.Close();
    *pContent = ReadFileBytes(path);
    return bDone;
}

}  // namespace

TEST(SolidBlocks, EveryFileComesBackInOrderBackwardsAndAlone)
{
    // Around the block's size: files that fill it exactly, one byte more, files that do not fit in
    // the rest and start the next block, a file that spans three blocks, empty files between.
    const std::vector<std::vector<size_t>> cases = {
        {kBlock},
        {kBlock + 1, 10},
        {40000, 40000, 0, 30000},
        {1, 3 * kBlock + 17, 0, 5, kBlock - 6, 1},
        {1000, 2000, 3000, 0, 0, 250000, 64, kBlock},
    };
    for (const std::vector<size_t>& sizes : cases) {
        ScratchFolder dir;
        Packed packed = Pack(dir, sizes);
        CFile archive;
        ASSERT_TRUE(archive.Open(CString(packed.archivePath.c_str()), CFile::modeRead));
        std::vector<size_t> order(sizes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::vector<size_t> backwards(order.rbegin(), order.rend());
        for (bool bAhead : {false, true})
        for (const std::vector<size_t>& sequence : {order, backwards}) {
            DecodedAtOnce ahead;
            EntryExtractor extractor;
            if (bAhead)
                extractor.SetBlockDecoder(&ahead);
            for (size_t i : sequence) {
                SCOPED_TRACE("file " + std::to_string(i) + " of " + std::to_string(sizes.size()));
                std::string content;
                ASSERT_TRUE(Extract(extractor, archive, packed, i, &content, dir));
                EXPECT_EQ(content, packed.contents[i]);
                EXPECT_EQ(packed.sums.fileCrcs[i], UpdateCrc32(0, content.data(), content.size()));
                // A file no larger than a block lies in one block.
                const SolidFileSpan& span = packed.sums.fileSpans[i];
                if (sizes[i] > 0 && sizes[i] <= kBlock)
                    EXPECT_LE(span.nPos + int64_t(span.nSize), int64_t(kBlock));
            }
            extractor.SetBlockDecoder(nullptr);
            // With more than one block, the blocks after the first were handed over.
            uint64_t nTotal = 0;
            for (size_t n : sizes)
                nTotal += n;
            if (bAhead && nTotal > kBlock)
                EXPECT_GT(ahead.nPosted, 0);
        }
        // mksetup verify's walker, on one decoder for all the files.
        FileSource source(packed.archivePath);
        SolidSpanWalker walker;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const SolidFileSpan& span = packed.sums.fileSpans[i];
            if (span.nPos < 0)
                continue;
            uint32_t nCrc = 0;
            Sha256Digest digest;
            EXPECT_EQ(walker.SpanCrc(source, packed.offsets[i], span.nPos, int64_t(span.nSize), &nCrc, &digest), "");
            EXPECT_EQ(nCrc, packed.sums.fileCrcs[i]);
            EXPECT_TRUE(digest == packed.sums.fileDigests[i]);
        }
    }
}

TEST(SolidBlocks, TheSameArchiveWhateverTheNumberOfThreads)
{
    ScratchFolder one, many;
    std::vector<size_t> sizes = {5000, 3 * kBlock, 7, kBlock / 2, kBlock / 2 + 1, 0, 90000};
    Packed a = Pack(one, sizes, 1);
    Packed b = Pack(many, sizes, 4);
    EXPECT_EQ(ReadFileBytes(a.archivePath), ReadFileBytes(b.archivePath));
    EXPECT_EQ(a.offsets, b.offsets);
}

TEST(SolidBlocks, ADamagedBlockGivesNothingAndIsNamed)
{
    ScratchFolder dir;
    Packed packed = Pack(dir, {30000, 20000});
    std::string bytes = ReadFileBytes(packed.archivePath);
    // A byte inside the first block's LZMA stream, past its header and properties.
    bytes[packed.offsets[0] + kArchiveEntryHeaderSize + kLzmaPropsSize + 200] ^= 0x40;
    WriteFileBytes(packed.archivePath, bytes);
    CFile archive;
    ASSERT_TRUE(archive.Open(CString(packed.archivePath.c_str()), CFile::modeRead));
    EntryExtractor extractor;
    std::string content;
    EXPECT_FALSE(Extract(extractor, archive, packed, 0, &content, dir));
    EXPECT_EQ(content, "");
    FileSource source(packed.archivePath);
    SolidSpanWalker walker;
    uint32_t nCrc = 0;
    std::string problem = walker.SpanCrc(source, packed.offsets[0], 0, 30000, &nCrc, nullptr);
    Sha256Digest digest;
    if (problem.empty())  // the stream may still decode: then its sum differs
        EXPECT_NE(nCrc, packed.sums.fileCrcs[0]);
    // A span that is not in the block is refused, not read past it.
    EXPECT_NE(walker.SpanCrc(source, packed.offsets[1], 60000, 10, &nCrc, &digest), "");
}
