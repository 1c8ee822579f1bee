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

// Packs files of the given contents into an archive of solid blocks.
Packed PackContents(const ScratchFolder& dir, const std::vector<std::string>& contents, const SolidOptions& options)
{
    Packed packed;
    packed.contents = contents;
    std::vector<SourceFile> files;
    for (size_t i = 0; i < contents.size(); ++i)
        files.push_back(SourceFile{dir.Write("f" + std::to_string(i), contents[i]), contents[i].size(), true, 1});
    packed.archivePath = dir / "data.bin";
    ArchiveWriter writer;
    writer.Open(packed.archivePath);
    PackSolid(
        files, options,
        [&](const ArchiveEntryHeader& header, const std::string& data) {
            return writer.AppendEntry(header, data.data(), data.size());
        },
        &packed.offsets, &packed.sums, [](uint64_t) {});
    writer.Close();
    return packed;
}

// Packs files of the given sizes (text and noise by turns) into blocks of kBlock.
Packed Pack(const ScratchFolder& dir, const std::vector<size_t>& sizes, unsigned nThreads = 2)
{
    std::vector<std::string> contents;
    for (size_t i = 0; i < sizes.size(); ++i)
        contents.push_back(i % 2 ? RandomBytes(sizes[i], unsigned(i)) : TextBytes(sizes[i], unsigned(i)));
    SolidOptions options;
    options.nBlockSize = kBlock;
    options.nDictionarySize = kBlock;
    options.nThreads = nThreads;
    return PackContents(dir, contents, options);
}

// The setup program's decoding thread without the thread: each Take first decodes as far ahead as
// the window and the stored bytes handed over allow, taken in small pieces, so that content waits
// in the window across its wrap and the reader is asked for input again and again.
class DecodedAhead : public BlockStream {
public:
    explicit DecodedAhead(size_t nSlack) : m_nSlack(nSlack) {}

    bool Begin(const unsigned char* pProps, int64_t nContentSize, int64_t nStoredSize) override
    {
        ++nBlocks;
        m_nContentSize = nContentSize;
        m_nStoredLeft = nStoredSize;
        m_nDecoded = m_nTaken = 0;
        m_nIn = m_nInPos = 0;
        m_bFailed = false;
        return m_window.Start(pProps, nContentSize, m_nSlack);
    }
    unsigned char* InputRoom(size_t* pnRoom) override
    {
        if (m_nInPos < m_nIn || m_nStoredLeft == 0)
            return nullptr;
        *pnRoom = sizeof m_piece;
        return m_piece;
    }
    void InputMade(size_t n) override
    {
        m_nIn = n;
        m_nInPos = 0;
        m_nStoredLeft -= int64_t(n);
    }
    int64_t Take(unsigned char* p, int64_t n) override
    {
        int64_t nWindow = int64_t(m_window.Size());
        while (!m_bFailed && m_nDecoded < m_nContentSize && m_nDecoded - m_nTaken < nWindow &&
               (m_nInPos < m_nIn || m_nStoredLeft == 0)) {
            size_t nIn = m_nIn - m_nInPos;
            bool bWantsInput = false;
            int64_t nMax = std::min(m_nTaken + nWindow - m_nDecoded, m_nContentSize - m_nDecoded);
            int64_t nMade = m_window.Step(m_piece + m_nInPos, &nIn, size_t(nMax), &bWantsInput);
            m_bFailed = nMade < 0 || (nMade == 0 && nIn == 0);
            m_nInPos += nIn;
            m_nDecoded += std::max<int64_t>(nMade, 0);
        }
        int64_t nReady = m_nDecoded - m_nTaken;
        if (nReady == 0)
            return m_bFailed ? -1 : 0;
        n = std::min(n, nReady);
        if (p)
            for (int64_t i = 0; i < n; ++i)
                p[i] = m_window.Bytes()[(m_nTaken + i) % nWindow];
        m_nTaken += n;
        return n;
    }
    void End() override {}

    int nBlocks = 0;

private:
    size_t m_nSlack;
    LzmaWindow m_window;
    unsigned char m_piece[3000];
    size_t m_nIn = 0;
    size_t m_nInPos = 0;
    int64_t m_nContentSize = 0;
    int64_t m_nStoredLeft = 0;
    int64_t m_nDecoded = 0;
    int64_t m_nTaken = 0;
    bool m_bFailed = false;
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

// Every file of the archive comes back in order and backwards, through one extractor for the whole
// run decoding by itself or through a stream decoding ahead, and through mksetup verify's walker.
void ExpectEveryFileBack(const Packed& packed, const ScratchFolder& dir)
{
    CFile archive;
    ASSERT_TRUE(archive.Open(CString(packed.archivePath.c_str()), CFile::modeRead));
    std::vector<size_t> order(packed.contents.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<size_t> backwards(order.rbegin(), order.rend());
    for (bool bAhead : {false, true})
    for (const std::vector<size_t>& sequence : {order, backwards}) {
        DecodedAhead ahead(1000);
        EntryExtractor extractor;
        if (bAhead)
            extractor.SetBlockStream(&ahead);
        for (size_t i : sequence) {
            SCOPED_TRACE("file " + std::to_string(i) + " of " + std::to_string(order.size()) +
                         (bAhead ? ", decoded ahead" : ""));
            std::string content;
            ASSERT_TRUE(Extract(extractor, archive, packed, i, &content, dir));
            EXPECT_EQ(content, packed.contents[i]);
            EXPECT_EQ(packed.sums.fileCrcs[i], UpdateCrc32(0, content.data(), content.size()));
        }
        extractor.SetBlockStream(nullptr);
        if (bAhead)
            EXPECT_GT(ahead.nBlocks, 0);
    }
    // mksetup verify's walker, on one decoder for all the files.
    FileSource source(packed.archivePath);
    SolidSpanWalker walker;
    for (size_t i = 0; i < order.size(); ++i) {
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
        ExpectEveryFileBack(packed, dir);
        // A file no larger than a block lies in one block.
        for (size_t i = 0; i < sizes.size(); ++i) {
            const SolidFileSpan& span = packed.sums.fileSpans[i];
            if (sizes[i] > 0 && sizes[i] <= kBlock)
                EXPECT_LE(span.nPos + int64_t(span.nSize), int64_t(kBlock));
        }
    }
}

TEST(SolidBlocks, BlocksLargerThanTheirDictionaryComeBackAcrossTheWindowsWrap)
{
    // Blocks of four dictionaries. The window wraps every dictionary when the reader decodes by
    // itself, every dictionary and 1000 bytes when decoded ahead: files straddle those points, and
    // near-copies of earlier files make matches reach back across them.
    const uint64_t nDictionary = kBlock;
    std::string noise = RandomBytes(50000, 7);
    std::string nearCopy = noise;
    for (size_t i = 0; i < nearCopy.size(); i += 4999)
        nearCopy[i] ^= 0x5A;
    std::string text = TextBytes(70000, 3);
    std::string periodic;
    while (periodic.size() < 9 * nDictionary + 123)
        periodic += noise.substr(0, 40000);
    const std::vector<std::vector<std::string>> cases = {
        {noise, nearCopy, text, text, noise, RandomBytes(3 * nDictionary, 5)},
        {TextBytes(nDictionary - 1, 1), noise, "", nearCopy, TextBytes(2 * nDictionary + 1, 2), nearCopy},
        {text, periodic, noise},
    };
    for (const std::vector<std::string>& contents : cases) {
        ScratchFolder dir;
        SolidOptions options;
        options.nBlockSize = 4 * nDictionary;
        options.nDictionarySize = nDictionary;
        options.nThreads = 2;
        Packed packed = PackContents(dir, contents, options);
        // The first block holds four dictionaries of content and was made with one.
        std::string bytes = ReadFileBytes(packed.archivePath);
        size_t nProps = size_t(packed.offsets[0]) + kArchiveEntryHeaderSize;
        uint32_t nDictionaryMade = 0;
        for (int i = 4; i >= 1; --i)
            nDictionaryMade = nDictionaryMade << 8 | uint8_t(bytes[nProps + i]);
        EXPECT_EQ(nDictionaryMade, nDictionary);
        ExpectEveryFileBack(packed, dir);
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
    for (bool bAhead : {false, true}) {
        DecodedAhead ahead(1000);
        EntryExtractor extractor;
        if (bAhead)
            extractor.SetBlockStream(&ahead);
        std::string content;
        EXPECT_FALSE(Extract(extractor, archive, packed, 0, &content, dir));
        EXPECT_EQ(content, "");
        extractor.SetBlockStream(nullptr);
    }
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
