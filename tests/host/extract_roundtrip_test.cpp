// The writer and the reader agree, and the reader refuses what is broken (native, sanitized).
#include <gtest/gtest.h>

#include <string>
#include "support/archive_entries.h"
#include "support/extract_file.h"
#include "support/file_bytes.h"
#include "framework/file.h"
#include "support/scratch_folder.h"

TEST(ExtractRoundTrip, StoredAndCompressedEntriesBetweenOtherData)
{
    ScratchFolder dir;
    std::string archive = dir / "rt.bin", dest = dir / "rt.out";
    std::string a = TextBytes(3000000, 1), b = TextBytes(12345, 2);
    ArchiveWriter writer;
    writer.Open(archive);
    writer.AppendRaw("stub bytes", 10);
    int32_t offA = AppendStored(writer, a.data(), a.size());
    int32_t offB = AppendCompressed(writer, b.data(), b.size(), 9);
    writer.WriteTrailer(ArchiveTrailer{});
    writer.Close();

    ASSERT_TRUE(ExtractArchiveEntry(archive.c_str(), dest.c_str(), offA, false));
    EXPECT_EQ(ReadFileBytes(dest), a);
    ASSERT_TRUE(ExtractArchiveEntry(archive.c_str(), dest.c_str(), offB, true));
    EXPECT_EQ(ReadFileBytes(dest), a + b);
}

// Headers whose sizes lie: the reader must fail cleanly, without huge allocations and
// without writing bytes it did not read.
TEST(ExtractRoundTrip, ImpossibleSizesFailWithoutOutput)
{
    struct Case {
        const char* name;
        uint32_t compressed;
        int32_t uncompressed;
        int32_t stored;
    };
    const Case cases[] = {
        {"stored data past the end", 0, 100, 100},
        {"negative stored size", 0, 0, -1},
        {"compressed data past the end", 1, 10, 0x7FFFFFF0},
        {"negative uncompressed size", 1, -5, 4},
        {"uncompressed size no stream can reach", 1, 0x7FFFFFFF, 4},
    };
    ScratchFolder dir;
    std::string archive = dir / "bad.bin", dest = dir / "bad.out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter writer;
        writer.Open(archive);
        ArchiveEntryHeader header{kArchiveEntryMagic, c.compressed, c.uncompressed, c.stored};
        writer.AppendEntry(header, "abcd", 4);
        writer.Close();
        WriteFileBytes(dest, "old");
        EXPECT_FALSE(ExtractArchiveEntry(archive.c_str(), dest.c_str(), 0, true));
        EXPECT_EQ(ReadFileBytes(dest), "old");
    }
}

TEST(ExtractRoundTrip, NegativeOffsetIsASeekErrorOfTheArchive)
{
    ScratchFolder dir;
    std::string archive = dir / "neg.bin", dest = dir / "neg.out";
    ArchiveWriter writer;
    writer.Open(archive);
    AppendStored(writer, "x", 1);
    writer.Close();
    CFile archiveFile, destFile;
    ASSERT_TRUE(archiveFile.Open(archive.c_str(), CFile::modeRead));
    ASSERT_TRUE(destFile.Open(dest.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(ExtractArchiveEntry(WholeArchive(archiveFile), -4, destFile));
    EXPECT_EQ(archiveFile.GetError().m_cause, CFileException::badSeek);
    EXPECT_NE(archiveFile.GetError().GetErrorMessage().Find(archive.c_str()), -1);
    EXPECT_FALSE(destFile.HasError());
    // The archive's error stays: nothing more is read from it.
    EXPECT_FALSE(ExtractArchiveEntry(WholeArchive(archiveFile), 0, destFile));
    EXPECT_EQ(ReadFileBytes(dest), "");
}

TEST(ArchiveFormat, FieldsAreLittleEndianWhateverTheHost)
{
    ArchiveTrailer t;
    t.nUninstallOffset = 0x01020304;
    t.nSpannedParts = -1;
    t.dwMagic = kArchiveTrailerMagic;
    unsigned char bytes[kArchiveTrailerSize];
    EncodeArchiveTrailer(t, bytes);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[16], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 20), 4), std::string("\x42\x3A\x02\x00", 4));
    ArchiveTrailer back = DecodeArchiveTrailer(bytes);
    EXPECT_EQ(back.nUninstallOffset, t.nUninstallOffset);
    EXPECT_EQ(back.nSpannedParts, -1);
}
