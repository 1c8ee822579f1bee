// A file's stream made of pieces compressed one by one: whatever the pieces, one zlib stream
// that inflate reads back to the content, with nothing after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>
#include "image/content_deflater.h"
#include "support/file_bytes.h"

namespace {

struct Inflated {
    int rc;
    size_t nLeftOver;  // stream bytes after the end
    std::string content;
};

Inflated InflateWhole(const std::string& stream, size_t nExpected)
{
    Inflated result{Z_OK, 0, std::string(nExpected + 1, '\0')};
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = reinterpret_cast<Bytef*>(&result.content[0]);
    s.avail_out = static_cast<uInt>(result.content.size());
    result.rc = inflate(&s, Z_FINISH);
    result.nLeftOver = s.avail_in;
    result.content.resize(s.total_out);
    inflateEnd(&s);
    return result;
}

std::string Deflate(const std::vector<std::string>& pieces, int nLevel = 9)
{
    std::string stream;
    auto append = [&](const unsigned char* p, size_t n) { stream.append(reinterpret_cast<const char*>(p), n); };
    ContentDeflater deflater(nLevel, UINT64_MAX);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        EXPECT_TRUE(deflater.Add(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(),
                                 i + 1 == pieces.size(), append));
    }
    return stream;
}

// Many text pieces of uneven sizes end their last block at every bit of a byte, and so take
// every form of the join.
std::vector<std::string> UnevenTextPieces(size_t nCount)
{
    std::vector<std::string> pieces;
    for (size_t i = 0; i < nCount; ++i)
        pieces.push_back(TextBytes(1 + i * 37 % 4000, static_cast<unsigned>(i)));
    return pieces;
}

}  // namespace

TEST(ContentDeflater, PiecesJoinIntoOneStream)
{
    const std::string text = TextBytes(100000, 3);
    const std::string noise = RandomBytes(150000, 4);  // stored: more than one stored block
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int nLevel;
    };
    const Case cases[] = {
        {"one piece", {text}, 9},
        {"uneven text pieces", UnevenTextPieces(200), 9},
        {"uneven text pieces, fastest level", UnevenTextPieces(60), 1},
        {"empty pieces between and at the end", {text, "", text, ""}, 9},
        {"empty content", {""}, 9},
        {"noise between text", {text, noise, text, noise}, 9},
        {"noise last", {text, noise}, 9},
        {"noise then an empty end", {noise, ""}, 9},
        {"everything stored", {text, noise, ""}, 0},
    };
    for (const Case& c : cases) {
        std::string content;
        for (const std::string& piece : c.pieces)
            content += piece;
        Inflated inflated = InflateWhole(Deflate(c.pieces, c.nLevel), content.size());
        EXPECT_EQ(inflated.rc, Z_STREAM_END) << c.name;
        EXPECT_EQ(inflated.nLeftOver, 0u) << c.name;
        EXPECT_TRUE(inflated.content == content) << c.name;
    }
}

// The stream never reaches the limit it was given: Add says so instead, whatever the piece.
TEST(ContentDeflater, StopsBeforeTheLimit)
{
    struct Case {
        const char* name;
        std::string piece;
        uint64_t nLimit;
        bool bFits;
    };
    const Case cases[] = {
        {"text within its size", TextBytes(50000, 5), 50000, true},
        {"noise within its size", RandomBytes(50000, 6), 50000, false},
        {"text with room for the header only", TextBytes(50000, 5), 3, false},
    };
    for (const Case& c : cases) {
        size_t nReceived = 0;
        ContentDeflater deflater(9, c.nLimit);
        bool bFits = deflater.Add(reinterpret_cast<const unsigned char*>(c.piece.data()), c.piece.size(), true,
                                  [&](const unsigned char*, size_t n) { nReceived += n; });
        EXPECT_EQ(bFits, c.bFits) << c.name;
        EXPECT_LT(nReceived, c.nLimit) << c.name;
    }
}
