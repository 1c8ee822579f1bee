// The inspector's entry checks agree with what the setup program's reader accepts.
#include <gtest/gtest.h>

#include "support/archive_entries.h"
#include "support/extract_file.h"
#include "image/entry_check.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

ArchiveEntryHeader Header(uint32_t compressed, int32_t size, int32_t stored)
{
    // A header with the right magic; each case then sets the flag and sizes it needs.
    ArchiveEntryHeader h;
    h.dwMagic = kArchiveEntryMagic;
    h.dwCompressed = compressed;
    h.nUncompressedSize = size;
    h.nStoredSize = stored;
    return h;
}

}  // namespace

TEST(EntryCheck, AgreesWithTheSetupProgramsReader)
{
    const std::string text = TextBytes(3000);
    const std::string stream = CompressBuffer(text.data(), text.size(), 9);
    const int32_t nText = int32_t(text.size()), nStream = int32_t(stream.size());
    struct Case {
        const char* name;
        ArchiveEntryHeader header;
        std::string data;
        const char* problem;  // part of the problem; "" for a good entry
    };
    // Its sizes match the three data bytes, so the wrong magic is the only fault.
    ArchiveEntryHeader wrongMagic = Header(0, 3, 3);
    wrongMagic.dwMagic = 0x12345678;
    const Case cases[] = {
        {"stored", Header(0, nText, nText), text, ""},
        {"compressed", Header(1, nText, nStream), stream, ""},
        {"any nonzero flag compresses", Header(0xFFFFFFFF, nText, nStream), stream, ""},
        {"bytes after the stream", Header(2, nText, nStream + 5), stream + "extra", ""},
        {"empty stored", Header(0, 0, 0), "", ""},
        {"wrong magic", wrongMagic, "abc", "wrong magic"},
        {"inflates to more", Header(1, nText - 1, nStream), stream, "more than the declared"},
        {"inflates to fewer", Header(1, nText + 1, nStream), stream, "not the declared"},
        {"stream cut short", Header(1, nText, nStream - 10), stream.substr(0, stream.size() - 10), "cut short"},
        {"corrupt stream", Header(1, nText, nStream), "garbage!" + stream.substr(8), "corrupt"},
        {"stored sizes differ", Header(0, 5, 3), "abc", "declares 5"},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        // Each case writes a fresh archive over the same two names.
        std::string archive = dir / "a.bin", dest = dir / "out.bin";
        ArchiveWriter writer;
        writer.Open(archive);
        // Four bytes ahead of the entry put its offset inside the file rather than at 0.
        writer.AppendRaw("stub", 4);
        int32_t nOffset = writer.AppendEntry(c.header, c.data.data(), c.data.size());
        writer.Close();

        FileSource source(archive);
        // Passing true has the data read and inflated as well; the test below shows that false
        // checks the header alone.
        std::string problem = CheckEntry(source, nOffset, true).problem;
        // An empty problem part marks a case that the checker and the reader must both accept.
        bool bGood = std::string(c.problem).empty();
        if (bGood)
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        // The setup program's own reader must agree, except that it does not compare a stored
        // entry's two sizes (the builder never writes them apart).
        if (std::string(c.name) != "stored sizes differ")
            EXPECT_EQ(ExtractArchiveEntry(archive.c_str(), dest.c_str(), nOffset, false), bGood) << c.name;
    }
}

TEST(EntryCheck, DataPastTheEndAndOffsetsOutside)
{
    ScratchFolder dir;
    std::string archive = dir / "a.bin";
    ArchiveWriter writer;
    writer.Open(archive);
    // The header declares 100 stored bytes but only five follow, so the data runs past the end of
    // the file.
    int32_t nOffset = writer.AppendEntry(Header(0, 100, 100), "short", 5);
    writer.Close();
    FileSource source(archive);
    EXPECT_NE(CheckEntry(source, nOffset, true).problem.find("runs past the end"), std::string::npos);
    EXPECT_EQ(CheckEntry(source, nOffset, false).problem, "");  // the header alone is fine
    // Each offset is refused as outside, even with the data left unread.
    for (int64_t bad : {int64_t(-1), int64_t(6), int64_t(21)})
        EXPECT_NE(CheckEntry(source, bad, false).problem.find("outside"), std::string::npos) << bad;
}

TEST(EntryCheck, SpannedSourceReadsAcrossPieces)
{
    ScratchFolder dir;
    // Piece one is HELLO, bytes 2 to 6 of a; piece two is empty; piece three is all of WORLD!, so
    // the source holds 5 + 0 + 6 = 11 bytes.
    FileSource a(dir.Write("a", "xxHELLOyy")), b(dir.Write("b", "WORLD!"));
    SpannedSource data;
    data.AddPiece(&a, 2, 5);
    data.AddPiece(&b, 0, 0);
    data.AddPiece(&b, 0, 6);
    ASSERT_EQ(data.Size(), 11u);
    char buffer[12] = {};
    ASSERT_TRUE(data.Read(0, buffer, 11));
    EXPECT_STREQ(buffer, "HELLOWORLD!");
    // Offset 3 falls in the first piece: LO comes from a and WO from b, and the empty piece is
    // skipped.
    ASSERT_TRUE(data.Read(3, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "LOWO");
    // 8 + 4 is 12, one past the 11 bytes held, so the read fails.
    EXPECT_FALSE(data.Read(8, buffer, 4));
}
