// SHA-256: the standard's test vectors, any split of the input, both block functions alike, and
// the script's text form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "archive/sha256.h"

namespace {

std::string Hex(const std::string& input, size_t nSplit = std::string::npos)
{
    Sha256 sha;
    size_t n = std::min(nSplit, input.size());
    sha.Update(input.data(), n);
    sha.Update(input.data() + n, input.size() - n);
    char text[kSha256TextLength + 1];
    FormatSha256(sha.Finish(), text);
    return text;
}

}  // namespace

TEST(Sha256, StandardVectors)
{
    EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, EverySplitAndEveryLengthAroundTheBlockGivesTheSameDigest)
{
    // Lengths around one and two blocks, where the padding moves into a block of its own.
    for (size_t nLength : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
        std::string input(nLength, '\0');
        for (size_t i = 0; i < nLength; ++i)
            input[i] = static_cast<char>(i * 7 + nLength);
        std::string whole = Hex(input);
        for (size_t nSplit = 0; nSplit <= nLength; ++nSplit)
            ASSERT_EQ(Hex(input, nSplit), whole) << nLength << " split at " << nSplit;
    }
}

TEST(Sha256, ProcessorInstructionsAgreeWithThePortableRounds)
{
    if (!HasShaExtensions())
        GTEST_SKIP() << "this processor has no SHA instructions";
    std::string blocks(64 * 9, '\0');
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<char>(i * 131 + (i >> 5));
    for (size_t nBlocks = 1; nBlocks <= 9; ++nBlocks) {
        uint32_t portable[8], instructions[8];
        for (uint32_t i = 0; i < 8; ++i)
            portable[i] = instructions[i] = 0x01020304u * (i + 1) + static_cast<uint32_t>(nBlocks);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(blocks.data());
        Sha256BlocksPortable(portable, p, nBlocks);
        Sha256BlocksSha(instructions, p, nBlocks);
        EXPECT_EQ(std::memcmp(portable, instructions, sizeof portable), 0) << nBlocks << " blocks";
    }
}

TEST(Sha256, TextIsExactlySixtyFourHexDigits)
{
    const std::string good = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    Sha256Digest digest;
    ASSERT_TRUE(ParseSha256(good.c_str(), &digest));
    char text[kSha256TextLength + 1];
    FormatSha256(digest, text);
    EXPECT_EQ(std::string(text), Hex("abc"));
    const std::string bad[] = {"", good.substr(0, 63), good + "0", good.substr(0, 63) + "g", " " + good.substr(1),
                               good.substr(0, 32) + std::string("\0", 1) + good.substr(33)};
    for (const std::string& text2 : bad) {
        Sha256Digest untouched = digest;
        EXPECT_FALSE(ParseSha256(text2.c_str(), &untouched)) << text2;
        EXPECT_TRUE(untouched == digest);
    }
}
