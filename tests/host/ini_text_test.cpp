// IniText natively under the sanitizers: what it records of a file, and no fault on any bytes.
#include <gtest/gtest.h>

#include <random>
#include "script/ini_text.h"

using namespace std::string_literals;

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
    const IniText ini("[S]\nq=\"abc\"\nv=abc\n");
    struct Case { const char* key; size_t nSize; const char* expected; };
    const Case cases[] = {{"v", 0, ""}, {"v", 1, ""}, {"v", 3, "ab"}, {"v", 4, "abc"},
                          {"q", 1, ""}, {"q", 3, "ab"}, {"q", 4, "ab"}, {"q", 5, "abc"}};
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
                    EXPECT_LT(ini.GetString(section, key, "\"d\"", nSize).size(), nSize + (nSize == 0));
                ini.GetInt(section, key, 0);
            }
        ini.GetString("", "", "");
    }
}
