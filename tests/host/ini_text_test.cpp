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

// The compact index: the first section of a name and the first key of a name win, whatever the
// case and wherever the names sort; nothing else is found.
TEST(IniTextHost, LookupsThroughTheIndex)
{
    const IniText ini(
        "lead=0\n[b]\nk=first b\n[A]\nk=a\nk=second k\nK=third k\nempty=\n[B]\nk=second b\n[]\nk=late empty\n"
        "[Entry1]\nv=1\n[Entry10]\nv=10\n[entry1]\nv=again\n[\xC3\x84]\nk=upper umlaut\n[\xC3\xA4]\nk=lower umlaut\n"
        "[ spaced ]\nk = padded value \n[last]\n"s);
    const struct {
        const char* section;
        const char* key;
        const char* expected;  // "-" for the default: not found
    } cases[] = {
        {"", "lead", "0"},            // the part before the first header
        {"", "k", "-"},               // a later [] is never found
        {"B", "k", "first b"},        // a section named twice: the first, in any case
        {"b", "k", "first b"},
        {"a", "K", "a"},              // a key given thrice: the first
        {"A", "empty", ""},           // an empty value is found, and is empty
        {"A", "missing", "-"},
        {"entry1", "v", "1"},         // a name that is the start of another
        {"ENTRY10", "v", "10"},
        {"Entry", "v", "-"},
        {"\xC3\x84", "k", "upper umlaut"},  // only ASCII letters compare without case
        {"\xC3\xA4", "k", "lower umlaut"},
        {" spaced ", " k ", "padded value"},
        {"last", "k", "-"},           // a section without keys
        {"nowhere", "k", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.section + "] " + c.key);
        EXPECT_EQ(ini.GetString(c.section, c.key, "-"), c.expected);
        EXPECT_EQ(ini.HasKey(c.section, c.key), std::string(c.expected) != "-");
    }
    EXPECT_EQ(ini.KeyNames("a"), (std::vector<std::string>{"k", "k", "K", "empty"}));
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"b", "A", "B", "Entry1", "Entry10", "entry1", "\xC3\x84",
                                                            "\xC3\xA4", "spaced", "last"}));
    const std::vector<IniText::Key> keys = ini.SectionKeys("B");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value, "first b");
    EXPECT_TRUE(ini.SectionKeys("nowhere").empty());
    EXPECT_TRUE(IniText().Sections().empty());
    EXPECT_EQ(IniText().GetString("a", "k", "d"), "d");
}

// A script of many entries, in an order that is not the names' (as "Entry10" sorts before "Entry2"),
// each named twice: every lookup finds its own first section.
TEST(IniTextHost, ManySections)
{
    constexpr int kCount = 30000;
    std::string text = "[Setup]\nEntries=" + std::to_string(kCount) + "\n";
    for (int i = kCount - 1; i >= 0; --i)
        text += "[Entry" + std::to_string(i) + "]\nKind=1\nFile=f" + std::to_string(i) + "\nOffset=" +
                std::to_string(i * 7) + "\n";
    for (int i = 0; i < kCount; i += 1000)
        text += "[ENTRY" + std::to_string(i) + "]\nFile=later\n";
    const IniText ini(text);
    EXPECT_EQ(ini.GetInt("setup", "Entries", 0), kCount);
    for (int i = 0; i < kCount; ++i) {
        const std::string section = "entry" + std::to_string(i);
        ASSERT_EQ(ini.GetString(section, "File", ""), "f" + std::to_string(i)) << section;
        ASSERT_EQ(ini.GetInt(section, "offset", -1), i * 7) << section;
    }
    EXPECT_EQ(ini.GetString("Entry" + std::to_string(kCount), "File", "-"), "-");
    EXPECT_EQ(ini.Sections().size(), 2u + kCount + kCount / 1000);
}
