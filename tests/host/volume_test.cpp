// Recognising continuation volumes and copying their pieces (native, sanitized).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include "support/archive_entries.h"
#include "archive/volume.h"
#include "support/file_bytes.h"
#include "framework/file.h"
#include "support/scratch_folder.h"

namespace {

// Encodes the trailer the same way the volume code does, so that a case can put a piece before it
// or cut bytes off it.
std::string TrailerBytes(int32_t nIndex, uint32_t dwMagic)
{
    unsigned char bytes[kVolumeTrailerSize];
    EncodeVolumeTrailer(VolumeTrailer{nIndex, dwMagic}, bytes);
    return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// One row of the check table. nAskedIndex is the index passed to CheckVolumeFile. nPayload is the
// piece length expected on success, which is the file's size less the trailer: "piece" gives 5 and
// "x" gives 1.
struct CheckCase {
    const char* name;
    bool bCreate;
    std::string content;
    int32_t nAskedIndex;
    bool bExpected;
    int32_t nPayload;  // when expected
};

TEST(VolumeCheck, AcceptsOnlyTheAskedVolume)
{
    const CheckCase cases[] = {
        {"volume 1 with a piece", true, "piece" + TrailerBytes(1, kVolumeTrailerMagic), 1, true, 5},
        {"trailer only", true, TrailerBytes(2, kVolumeTrailerMagic), 2, true, 0},
        {"another volume's index", true, "piece" + TrailerBytes(2, kVolumeTrailerMagic), 1, false, 0},
        {"wrong magic", true, "piece" + TrailerBytes(1, 0x0005E148), 1, false, 0},
        {"seven bytes", true, TrailerBytes(1, kVolumeTrailerMagic).substr(1), 1, false, 0},
        {"empty file", true, "", 1, false, 0},
        {"missing file", false, "", 1, false, 0},
        {"negative index asked and written", true, "x" + TrailerBytes(-4, kVolumeTrailerMagic), -4, true, 1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the "missing file" case finds no check.vol left over
        // from an earlier case.
        ScratchFolder dir;
        std::string path = dir / "check.vol";
        if (c.bCreate)
            WriteFileBytes(path, c.content);
        // -77 differs from every payload in the table, so a failing check that wrote to the out
        // parameter would be caught by the second expectation.
        int32_t nPayload = -77;
        EXPECT_EQ(CheckVolumeFile(path.c_str(), c.nAskedIndex, &nPayload), c.bExpected);
        EXPECT_EQ(nPayload, c.bExpected ? c.nPayload : -77);  // untouched on failure
    }
}

TEST(VolumeCheck, APieceTooLongForA32BitSizeIsRefused)
{
    // A sparse file of 2 GiB + 8 bytes: the piece is one byte longer than the largest int32.
    ScratchFolder dir;
    std::string path = dir / "huge.vol";
    {
        std::ofstream out(path, std::ios::binary);
        // The piece the check would report is 2147483648 bytes, which is one more than INT32_MAX
        // (2147483647), so it cannot be returned in the int32_t out parameter.
        out.seekp(int64_t{0x80000000LL});
        out << TrailerBytes(1, kVolumeTrailerMagic);
    }
    int32_t nPayload = -77;
    EXPECT_FALSE(CheckVolumeFile(path.c_str(), 1, &nPayload));
    EXPECT_EQ(nPayload, -77);
}

TEST(VolumeCopy, PiecesOfEverySizeAroundTheChunkArriveWhole)
{
    // With 7-byte chunks, the sizes cover no bytes, less than one chunk, exactly one chunk, one
    // byte over, exactly two chunks, one byte over two, and many chunks (50 is 7 whole chunks plus
    // 1).
    const int32_t kChunk = 7;
    ScratchFolder dir;
    std::string source = dir / "source.vol";
    std::string dest = dir / "dest.arc";
    for (int64_t nSize : {0, 1, 6, 7, 8, 14, 15, 50}) {
        SCOPED_TRACE(nSize);
        std::string piece;
        for (int64_t i = 0; i < nSize; ++i)
            piece += static_cast<char>('a' + i % 26);
        // The trailer follows the piece in the file, and the copy is given nSize, so the exact
        // expectation below also shows that no trailer bytes were copied.
        WriteVolumeFile(source, piece.data(), piece.size(), 1);
        // The "old|" prefix, together with modeNoTruncate and SeekToEnd, checks that the piece
        // lands after the existing bytes rather than over them.
        WriteFileBytes(dest, "old|");
        {
            CFile volume;
            CFile out;
            ASSERT_TRUE(volume.Open(source.c_str(), CFile::modeRead | CFile::shareDenyWrite));
            ASSERT_TRUE(out.Open(dest.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
            out.SeekToEnd();
            EXPECT_TRUE(CopyVolumePiece(volume, out, nSize, kChunk));
        }
        EXPECT_EQ(ReadFileBytes(dest), "old|" + piece);
    }
}

TEST(VolumeCopy, AVolumeShorterThanThePieceFailsWithOnlyReadBytesWritten)
{
    ScratchFolder dir;
    std::string source = dir / "short.vol";
    std::string dest = dir / "short.arc";
    WriteFileBytes(source, "0123456789");
    WriteFileBytes(dest, "");
    {
        CFile volume;
        CFile out;
        ASSERT_TRUE(volume.Open(source.c_str(), CFile::modeRead));
        ASSERT_TRUE(out.Open(dest.c_str(), CFile::modeCreate | CFile::modeWrite));
        // Copying 12 bytes in chunks of 4 from a 10-byte file reads 0-3 and 4-7 whole. The third
        // read asks for 4 bytes at offset 8 and gets only 2, and those 2 are not written.
        EXPECT_FALSE(CopyVolumePiece(volume, out, 12, 4));
    }
    EXPECT_EQ(ReadFileBytes(dest), "01234567");  // two whole chunks; the third could not be read
}

}  // namespace
