// IniText natively under the sanitizers: what it records of a file, and no fault on any bytes.
#include <gtest/gtest.h>

#include <random>
#include "script/ini_text.h"

using namespace std::string_literals;

namespace {

// The UTF-16 units an answer takes in the caller's buffer: a character beyond U+FFFF takes two;
// stray continuation bytes belong to the character before them (or make one at the start).
size_t Utf16Units(const std::string& s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80)
            n += (c & 0xF8) == 0xF0 ? 2 : 1;
        else if (i == 0)
            n += 1;
    }
    return n;
}

}  // namespace

TEST(IniTextHost, RecordsSectionsKeysAndLines)
{
    const IniText ini("top=1\r\n[Main]\r\nTitle = \"Acme\" \r\n\r\nloose words\n[ Entry0 ] tail\rKind=1\r\n;c=2\n"s);
    const auto& sections = ini.Sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "");
    ASSERT_EQ(sections[0].keys.size(), 1u);
    EXPECT_EQ(sections[0].keys[0].line, 1);

    EXPECT_EQ(sections[1].name, "Main");
    EXPECT_EQ(sections[1].line, 2);
    ASSERT_EQ(sections[1].keys.size(), 1u);
    EXPECT_EQ(sections[1].keys[0].name, "Title");
    EXPECT_EQ(sections[1].keys[0].value, "\"Acme\"");  // as written; lookups drop the quotes
    EXPECT_EQ(sections[1].keys[0].line, 3);
    ASSERT_EQ(sections[1].other.size(), 1u);
    EXPECT_EQ(sections[1].other[0].text, "loose words");
    EXPECT_EQ(sections[1].other[0].line, 5);

    EXPECT_EQ(sections[2].name, "Entry0");
    EXPECT_EQ(sections[2].header, "[ Entry0 ] tail");
    EXPECT_EQ(sections[2].line, 6);
    ASSERT_EQ(sections[2].keys.size(), 2u);
    EXPECT_EQ(sections[2].keys[0].line, 7);  // a lone CR ends a line too
    EXPECT_EQ(sections[2].keys[1].name, ";c");
    EXPECT_EQ(sections[2].keys[1].line, 8);

    EXPECT_EQ(ini.GetString("main", "TITLE", ""), "Acme");
    EXPECT_EQ(ini.GetString("", "top", ""), "1");
    EXPECT_EQ(ini.GetString("entry0", ";c", ""), "2");
    EXPECT_EQ(ini.KeyNames("Entry0"), std::vector<std::string>{"Kind"});
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Main", "Entry0"}));
    EXPECT_EQ(ini.GetInt("Entry0", "Kind", 7), 1);
    EXPECT_EQ(ini.GetInt("Entry0", "Missing", 7), 7);
}

TEST(IniTextHost, BufferSizesAtTheEdges)
{
    // Sizes count UTF-16 units: "é" takes one, the emoji two, and a character is never split.
    const IniText ini("[S]\nq=\"abc\"\nv=abc\nu=é😀x\nw=\"é😀\"\n");
    struct Case { const char* key; size_t nSize; const char* expected; };
    const Case cases[] = {{"v", 0, ""}, {"v", 1, ""}, {"v", 3, "ab"}, {"v", 4, "abc"},
                          {"q", 1, ""}, {"q", 3, "ab"}, {"q", 4, "ab"}, {"q", 5, "abc"},
                          {"u", 2, "é"}, {"u", 3, "é"}, {"u", 4, "é😀"}, {"u", 5, "é😀x"},
                          {"w", 4, "é"}, {"w", 5, "é😀"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.nSize));
        EXPECT_EQ(ini.GetString("S", c.key, "", c.nSize), c.expected);
    }
}

// Arbitrary bytes, weighted towards the characters the parser looks at, through every call.
TEST(IniTextHost, AnyBytesParseAndAnswer)
{
    const std::string alphabet = "[]=;\"' \t\r\n\x1A\0aA\xEF\xBB\xBF\xFF\xFE\x80\xC3"s;
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const size_t n = random() % 200;
        for (size_t i = 0; i < n; ++i)
            bytes += random() % 3 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        const IniText ini(bytes);
        for (const std::string& section : ini.SectionNames())
            for (const std::string& key : ini.KeyNames(section)) {
                for (size_t nSize : {0, 1, 2, 3, 512})
                    EXPECT_LT(Utf16Units(ini.GetString(section, key, "\"d\"", nSize)), nSize + (nSize == 0));
                ini.GetInt(section, key, 0);
            }
        ini.GetString("", "", "");
    }
}
