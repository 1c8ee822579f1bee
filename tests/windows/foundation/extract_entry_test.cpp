// Extraction of single archive entries from real files.
#include <gtest/gtest.h>

#include "support/archive_entries.h"
#include "support/extract_file.h"
#include "framework/file.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// Builds the raw bytes of one entry header through EncodeEntryHeader. The fields go in the order
// magic, compressed flag, uncompressed size, stored size, so a case can put any value in a header,
// such as a wrong magic or a negative size.
std::string HeaderBytes(uint32_t magic, uint32_t compressed, int32_t uncompressed, int32_t stored)
{
    unsigned char bytes[kArchiveEntryHeaderSize];
    EncodeEntryHeader(ArchiveEntryHeader{magic, compressed, uncompressed, stored}, bytes);
    // The string is built from the pointer and sizeof bytes rather than from a terminated string,
    // so zero bytes in the header are kept and the result is always kArchiveEntryHeaderSize long.
    return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// One extraction by file name: the bytes written as the archive, where its entry header starts,
// whether the destination is appended to, the expected return value and the destination's expected
// bytes afterwards.
struct ExtractCase {
    const char* name;
    std::string archive;    // the whole archive file
    // Byte position of the entry header inside the archive file, not of the entry's data.
    int32_t offset;
    bool append;
    bool expected;
    std::string destAfter;  // the destination starts as "old" when appending
};

// The sizes are narrowed to int32_t because the header's size fields are int32_t. The 5000 text
// bytes and their packed form serve every compressed case, so declared sizes can be set exactly or
// off by one.
std::vector<ExtractCase> Cases()
{
    const std::string text = TextBytes(5000, 1);
    const std::string packed = CompressBuffer(text.data(), text.size(), 9);
    const int32_t packedSize = static_cast<int32_t>(packed.size());
    const int32_t textSize = static_cast<int32_t>(text.size());
    // Ten bytes in front of the header. At offset 10 a header with zero sizes ends exactly at the
    // end of the file. At offset 11 it would need one byte past the end.
    const std::string pad = "0123456789";
    // Any nonzero compressed field (1, 2, 0xFFFFFFFF) selects the compressed path. The failing
    // cases without append expect "" and those with append expect "old", so a failure leaves the
    // truncated or the untouched destination and never partial output.
    std::vector<ExtractCase> cases = {
        {"empty stored entry ending exactly at the end", pad + HeaderBytes(kArchiveEntryMagic, 0, 0, 0), 10, false,
         true, ""},
        {"header one byte past the end", pad + HeaderBytes(kArchiveEntryMagic, 0, 0, 0), 11, false, false, ""},
        {"archive shorter than a header", "short", 0, false, false, ""},
        {"wrong magic truncates the destination", HeaderBytes(0x12345678, 0, 3, 3) + "abc", 0, false, false, ""},
        {"wrong magic leaves an appended destination", HeaderBytes(0x12345678, 0, 3, 3) + "abc", 0, true, false,
         "old"},
        {"stored entry appended behind old bytes", HeaderBytes(kArchiveEntryMagic, 0, 3, 3) + "abc", 0, true, true,
         "oldabc"},
        {"compressed flag 2 means compressed", HeaderBytes(kArchiveEntryMagic, 2, textSize, packedSize) + packed, 0,
         false, true, text},
        {"compressed flag 0xFFFFFFFF means compressed",
         HeaderBytes(kArchiveEntryMagic, 0xFFFFFFFF, textSize, packedSize) + packed, 0, false, true, text},
        {"bytes after the stream are ignored",
         HeaderBytes(kArchiveEntryMagic, 1, textSize, packedSize + 7) + packed + "garbage", 0, false, true, text},
        {"content longer than declared", HeaderBytes(kArchiveEntryMagic, 1, textSize - 1, packedSize) + packed, 0,
         false, false, ""},
        {"content shorter than declared", HeaderBytes(kArchiveEntryMagic, 1, textSize + 1, packedSize) + packed, 0,
         false, false, ""},
        {"compressed bytes that are no zlib stream", HeaderBytes(kArchiveEntryMagic, 1, 8, 8) + "not zlib", 0, true,
         false, "old"},
        {"compressed data cut short", HeaderBytes(kArchiveEntryMagic, 1, textSize, packedSize) + packed.substr(0, 20),
         0, true, false, "old"},
        {"stored data cut short", HeaderBytes(kArchiveEntryMagic, 0, 100, 100) + "only a few bytes", 0, true, false,
         "old"},
        {"negative stored size", HeaderBytes(kArchiveEntryMagic, 0, 0, -8) + "abc", 0, true, false, "old"},
    };
    return cases;
}

}  // namespace

// Before each call the archive is rewritten and the destination reset to "old". An expected ""
// therefore shows that a non-appending extraction truncated the destination, and "old..." shows
// that the new bytes went behind it.
TEST(ExtractEntryTest, Cases)
{
    ScratchFolder dir;
    for (const ExtractCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / "archive.bin", c.archive);
        WriteFileBytes(dir / "dest.bin", "old");
        bool result = ExtractArchiveEntry((dir / "archive.bin").c_str(), (dir / "dest.bin").c_str(), c.offset,
                                          c.append);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(ReadFileBytes(dir / "dest.bin"), c.destAfter);
    }
}

// Stored entries of exactly one chunk, one byte more, and three chunks plus 17 bytes put the last
// piece of the copy loop at each boundary. The 4-byte stub keeps the entry's offset nonzero, and
// the trailer keeps the entry from ending at the end of the file.
TEST(ExtractEntryTest, StoredEntriesAroundTheChunkSize)
{
    ScratchFolder dir;
    for (size_t size : {size_t(kExtractChunkSize), size_t(kExtractChunkSize) + 1, size_t(3 * kExtractChunkSize + 17)}) {
        SCOPED_TRACE(size);
        // Seeding with the size gives each size different but repeatable content.
        std::string content = RandomBytes(size, static_cast<unsigned>(size));
        ArchiveWriter writer;
        writer.Open(dir / "archive.bin");
        writer.AppendRaw("stub", 4);
        int32_t offset = AppendStored(writer, content.data(), content.size());
        writer.WriteTrailer(ArchiveTrailer{});
        writer.Close();
        EXPECT_TRUE(ExtractArchiveEntry((dir / "archive.bin").c_str(), (dir / "dest.bin").c_str(), offset, false));
        // Using == inside EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing the
        // whole multi-chunk content.
        EXPECT_TRUE(ReadFileBytes(dir / "dest.bin") == content);
    }
}

// With a missing archive the call fails before the destination is created.
TEST(ExtractEntryTest, FilesThatCannotBeOpenedGiveFalse)
{
    ScratchFolder dir;
    WriteFileBytes(dir / "archive.bin", HeaderBytes(kArchiveEntryMagic, 0, 1, 1) + "x");
    EXPECT_FALSE(ExtractArchiveEntry((dir / "missing.bin").c_str(), (dir / "dest.bin").c_str(), 0, false));
    EXPECT_FALSE(FileExists(dir / "dest.bin")) << "the destination must not be touched";
    // This archive is valid, so the false comes from the destination alone: its folder does not
    // exist, so it cannot be opened.
    EXPECT_FALSE(ExtractArchiveEntry((dir / "archive.bin").c_str(), (dir / "no folder\\dest.bin").c_str(), 0, false));
}

// The overload on files already opened takes the whole archive and a negative offset. The seek
// error is recorded on the archive CFile as badSeek, with a message that contains the archive's
// path, while the destination CFile stays free of errors.
TEST(ExtractEntryTest, ANegativeOffsetIsASeekErrorNamingTheArchive)
{
    ScratchFolder dir;
    WriteFileBytes(dir / "archive.bin", HeaderBytes(kArchiveEntryMagic, 0, 1, 1) + "x");
    {
        CFile archive, dest;
        ASSERT_TRUE(archive.Open((dir / "archive.bin").c_str(), CFile::modeRead));
        ASSERT_TRUE(dest.Open((dir / "dest.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
        EXPECT_FALSE(ExtractArchiveEntry(WholeArchive(archive), -1, dest));
        EXPECT_EQ(archive.GetError().m_cause, CFileException::badSeek);
        CString strMessage = archive.GetError().GetErrorMessage();
        EXPECT_NE(strMessage.Find((dir / "archive.bin").c_str()), -1) << strMessage.c_str();
        EXPECT_FALSE(dest.HasError());
    }
    // By name: false, and both files closed on the way out, so they can be deleted at once.
    EXPECT_FALSE(ExtractArchiveEntry((dir / "archive.bin").c_str(), (dir / "dest.bin").c_str(), -1, false));
    // These deletions succeed only if the call by name left no open handle that blocks them.
    EXPECT_TRUE(DeleteFileA((dir / "archive.bin").c_str()));
    EXPECT_TRUE(DeleteFileA((dir / "dest.bin").c_str()));
}

// A compressed entry whose content spans several chunks is written piece by piece; when its
// length turns out wrong only after some pieces were written, they are taken back again.
TEST(ExtractEntryTest, LargeCompressedEntriesAndLateFailures)
{
    // The random chunk after the text compresses poorly, so the packed stream is also long and its
    // content spans several chunks.
    ScratchFolder dir;
    const std::string content = TextBytes(3 * kExtractChunkSize + 999, 5) + RandomBytes(kExtractChunkSize, 6);
    const std::string packed = CompressBuffer(content.data(), content.size(), 6);
    const int32_t size = static_cast<int32_t>(content.size());
    // Each case appends to "old", so a failing case that leaves exactly "old" shows that the
    // pieces already written were removed.
    struct Case { const char* name; int32_t declared; bool expected; std::string after; };
    const Case cases[] = {
        {"declared size right", size, true, "old" + content},
        {"content longer than declared", size - 1, false, "old"},
        {"content shorter than declared", size + 1, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / "archive.bin",
                       HeaderBytes(kArchiveEntryMagic, 1, c.declared, static_cast<int32_t>(packed.size())) + packed);
        WriteFileBytes(dir / "dest.bin", "old");
        EXPECT_EQ(ExtractArchiveEntry((dir / "archive.bin").c_str(), (dir / "dest.bin").c_str(), 0, true), c.expected);
        EXPECT_TRUE(ReadFileBytes(dir / "dest.bin") == c.after);
    }
}
