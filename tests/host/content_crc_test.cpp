// The CRC-32 of content against zlib's own: every length around the folding's steps, every
// alignment of the start, and a CRC continued across calls of any split.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>
#include "archive/content_crc.h"
#include "archive/crc32_clmul.h"

namespace {

std::vector<unsigned char> Noise(size_t n)
{
    std::mt19937 random(12345);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

uint32_t ZlibCrc(uint32_t nCrc, const unsigned char* p, size_t n)
{
    return static_cast<uint32_t>(crc32(nCrc, p, static_cast<uInt>(n)));
}

}  // namespace

TEST(ContentCrc, EqualsZlibsForEveryLengthAndAlignment)
{
    const std::vector<unsigned char> bytes = Noise(70000);
    for (size_t nStart = 0; nStart < 16; ++nStart) {
        for (size_t n = 0; n <= 300; ++n)
            ASSERT_EQ(UpdateCrc32(0, &bytes[nStart], n), ZlibCrc(0, &bytes[nStart], n)) << nStart << " + " << n;
        for (size_t n : {size_t(4095), size_t(4096), size_t(65536), size_t(69983)})
            ASSERT_EQ(UpdateCrc32(0, &bytes[nStart], n), ZlibCrc(0, &bytes[nStart], n)) << nStart << " + " << n;
    }
    // Continued from a value, and over all-zero and all-one bytes.
    ASSERT_EQ(UpdateCrc32(0xDEADBEEF, bytes.data(), 1000), ZlibCrc(0xDEADBEEF, bytes.data(), 1000));
    for (unsigned char c : {0x00, 0xFF}) {
        std::vector<unsigned char> same(5000, c);
        ASSERT_EQ(UpdateCrc32(0, same.data(), same.size()), ZlibCrc(0, same.data(), same.size())) << int(c);
    }
}

TEST(ContentCrc, ContinuesAcrossCalls)
{
    const std::vector<unsigned char> bytes = Noise(10000);
    const uint32_t nWhole = ZlibCrc(0, bytes.data(), bytes.size());
    for (size_t nSplit : {size_t(1), size_t(15), size_t(64), size_t(65), size_t(4097), size_t(9999)}) {
        uint32_t n = UpdateCrc32(0, bytes.data(), nSplit);
        EXPECT_EQ(UpdateCrc32(n, &bytes[nSplit], bytes.size() - nSplit), nWhole) << nSplit;
    }
}

// The folding itself, where the processor has it (the tests above may go through zlib alone).
TEST(ContentCrc, FoldingEqualsZlibWhereAvailable)
{
    if (!HasClmulCrc32())
        GTEST_SKIP() << "this processor has no carry-less multiplication";
    const std::vector<unsigned char> bytes = Noise(1 << 16);
    for (size_t n = kClmulCrcMinimum; n <= bytes.size(); n += n < 1024 ? 16 : 4080)
        ASSERT_EQ(ClmulCrc32(0x12345678, bytes.data(), n), ZlibCrc(0x12345678, bytes.data(), n)) << n;
}
