// Cutting the data archive into the setup program's piece and the volumes' pieces.
#include <gtest/gtest.h>

#include "errors.h"
#include "image/volume_layout.h"

TEST(VolumeLayout, CutsByLargestFileSize)
{
    struct Case {
        uint64_t data, fixed, volume;
        std::vector<uint64_t> pieces;
    };
    const Case cases[] = {
        {5000, 300, 0, {5000}},                   // no VolumeSize: one file
        {0, 300, 0, {0}},                         // no files at all
        {700, 300, 1024, {700}},                  // everything fits the setup program
        {724, 300, 1024, {724}},                  // exactly fills it
        {725, 300, 1024, {724, 1}},               // one byte more starts a volume
        {3000, 300, 1024, {724, 1016, 1016, 244}},  // each volume holds 1024 - 8 bytes
        {2000, 1024, 1024, {0, 1016, 984}},       // the setup program holds no data, but exists
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutDataArchive(c.data, c.fixed, c.volume), c.pieces)
            << c.data << " bytes, fixed " << c.fixed << ", volume " << c.volume;
}

TEST(VolumeLayout, RefusesWhatTheFormatCannotHold)
{
    EXPECT_THROW(CutDataArchive(100, 1025, 1024), InputError);             // the stub alone is too big
    EXPECT_THROW(CutDataArchive(0x7FFFFFFF, 1, 0), InputError);           // one file beyond 32-bit offsets
    // The largest one file: every byte up to the last 32-bit offset.
    EXPECT_EQ(CutDataArchive(0x7FFFFFFF - 100, 100, 0), std::vector<uint64_t>{0x7FFFFFFF - 100});
}

TEST(VolumeLayout, VolumeNames)
{
    EXPECT_EQ(VolumeFileName(2), "setup2.vol");
    EXPECT_EQ(VolumeFileName(12), "setup12.vol");
}
