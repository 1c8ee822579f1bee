// CRC-32 texts, range sums of the data archive and the build's identity.
#include <gtest/gtest.h>

#include <cstdio>
#include <zlib.h>
#include "archive/content_crc.h"
#include "image/build_sums.h"
#include "support/file_bytes.h"

TEST(ContentCrc, TextRoundTripsAndRefusesAnythingElse)
{
    // Room for the eight hex digits and the terminating NUL; FormatCrc32 pads with zeros and
    // writes uppercase, so 0x0A1B2C3D keeps its leading 0.
    char text[kCrcTextLength + 1];
    FormatCrc32(0x0A1B2C3Du, text);
    EXPECT_STREQ(text, "0A1B2C3D");
    uint32_t n = 7;
    // Parsing takes lowercase and mixed-case digits alike.
    EXPECT_TRUE(ParseCrc32("0a1b2c3D", &n));
    EXPECT_EQ(n, 0x0A1B2C3Du);
    for (const char* bad : {"", "0A1B2C3", "0A1B2C3D0", "0A1B2C3G", " 0A1B2C3", "0x1B2C3D", "-A1B2C3D"}) {
        // n is reset to 7 before each refused text, so the check after it shows that a failed
        // parse leaves the output as it was.
        n = 7;
        EXPECT_FALSE(ParseCrc32(bad, &n)) << bad;
        EXPECT_EQ(n, 7u) << bad;
    }
    // zlib's CRC-32: the check value of "123456789".
    EXPECT_EQ(UpdateCrc32(0, "123456789", 9), 0xCBF43926u);
    // Passing the CRC of the first slice in as the seed continues it, so the slices 1234 and 56789
    // give the CRC of the whole.
    EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST(BlockCrcs, AnyRangeMatchesTheBytesThemselves)
{
    const uint64_t B = BlockCrcs::kBlockSize;
    std::string bytes = RandomBytes(size_t(3 * B + 12345), 9);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    BlockCrcs sums;
    // Written in uneven slices, as the data archive is.
    for (size_t at = 0, n = 1; at < bytes.size(); at += n, n = n * 3 + 7)
        sums.Add(bytes.data() + at, std::min(n, bytes.size() - at));
    EXPECT_EQ(sums.Size(), bytes.size());
    const uint64_t end = bytes.size();
    struct Range { uint64_t begin, end; };
    for (Range r : {Range{0, 0}, Range{0, 1}, Range{0, B}, Range{0, end}, Range{1, B - 1}, Range{B - 1, B + 1},
                    Range{B, 2 * B}, Range{5, 3 * B}, Range{B + 3, end}, Range{3 * B, end}, Range{end - 1, end}}) {
        uint32_t expected = UpdateCrc32(0, bytes.data() + r.begin, size_t(r.end - r.begin));
        EXPECT_EQ(sums.RangeCrc(f, "data", r.begin, r.end), expected) << r.begin << ".." << r.end;
    }
    std::fclose(f);
}

TEST(BuildSums, IdentityCoversTheWholeArchiveAndTheFiles)
{
    std::string a = TextBytes(5000, 1), b = RandomBytes(3000, 2);
    uint32_t ca = UpdateCrc32(0, a.data(), a.size()), cb = UpdateCrc32(0, b.data(), b.size());
    // The 16 characters are two CRC texts: the CRC of both files' bytes joined, and the CRC of the
    // extra values written as hex text one after another.
    std::string id = BuildIdText({ca, cb}, {a.size(), b.size()}, {0x12345678u, 0x9ABCDEF0u});
    ASSERT_EQ(id.size(), 16u);
    std::string whole = a + b;
    EXPECT_EQ(id.substr(0, 8), CrcText(UpdateCrc32(0, whole.data(), whole.size())));
    EXPECT_EQ(id.substr(8), CrcText(UpdateCrc32(0, "123456789ABCDEF0", 16)));
    EXPECT_NE(BuildIdText({ca, cb}, {a.size(), b.size()}, {0x12345678u}), id);
}
