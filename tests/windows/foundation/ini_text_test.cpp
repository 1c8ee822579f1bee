// IniText against the real profile functions: the same files, the same questions, equal answers.
// The platform is asked through the UTF-16 calls, its answers compared as UTF-8; the parser gets the
// file as the setup program gives it a script (in the ANSI code page when it has no mark).
#include <gtest/gtest.h>

#include <windows.h>
#include <cstdio>
#include <vector>
#include "framework/wide_text.h"
#include "script/ini_text.h"
#include "script/ini_text_decode.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

using namespace std::string_literals;

namespace {

// One question put both to the parser and to the platform. The default answer is "DEF", and
// nBufferSize is the buffer size in characters handed to the platform and to GetString.
struct Lookup {
    std::string section;
    std::string key;
    std::string dflt = "DEF";
    size_t nBufferSize = 512;
};

// The bytes are written to the file exactly as given, with no conversion, so marks, NUL bytes and
// bare line ends reach the platform unchanged.
struct IniCase {
    const char* name;
    std::string bytes;
    std::vector<Lookup> lookups;  // besides every key of every section the parser found (names in the file's code page)
    std::vector<std::string> listings = {};  // sections whose keys are listed, besides the parser's sections
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// Section [I] gets one key i0, i1, ... per value, so GetInt is compared on each form: signs, hex
// prefixes, the borders of 32-bit overflow, quoted numbers with control or high characters inside,
// and words.
std::string ManyInts()
{
    const char* const values[] = {
        "12", "+5", "-5", "0x10", "0X1f", "0x1F", "0xfz", "+0x10", "-0x10", "0x", "0x-5", "010", "12abc",
        "2147483647", "2147483648", "4294967295", "4294967296", "-2147483648", "-2147483649", "99999999999",
        "0x7fffffff", "0xffffffff", "0x100000000", "- 5", "--5", "+-5", "-", "+", "x10", "1e3", "3.9",
        "\"5\"", "'8'", "\" 5\"", "\" \"", "\"\t5\"", "\"\x1A" "5\"", "\"\x1C" "5\"", "\"\x1F" "5\"", "\"\xA0" "5\"",
        "\" -5\"", "\"\"", "abc", "\xB2"};
    std::string text = "[I]\r\n";
    int n = 0;
    for (const char* v : values)
        text += "i" + std::to_string(n++) + "=" + v + "\r\n";
    // The s suffix keeps the embedded NUL. Without it the literal would end at the \0.
    text += "nul=1\0" "2\r\n"s;
    for (size_t zeros = 26; zeros <= 30; ++zeros)  // where the 29 characters end
        text += "z" + std::to_string(zeros) + "=" + Repeat('0', zeros) + "7\r\n";
    return text;
}

// Every byte from 1 to 255 except line ends, '=', '[', ';' and the range '0' to 'z' is put around
// both key and value. This compares how each character is trimmed. For c = 9 the line is
// "\tk9\t=\tv\t", with key k9.
std::string EveryBlank()
{
    std::string text = "[S]\r\n";
    for (int c = 1; c < 256; ++c) {
        if (c == '\r' || c == '\n' || c == '=' || c == '[' || c == ';' || (c >= '0' && c <= 'z'))
            continue;
        const std::string ch(1, static_cast<char>(c));
        text += ch + "k" + std::to_string(c) + ch + "=" + ch + "v" + ch + "\r\n";
    }
    return text;
}

// Each case is compared on its section names, on the key listings of its sections, and on every
// lookup. Buffer sizes of 0, 1 and 3 probe how short buffers cut a value.
const IniCase kCases[] = {
    {"plain", "[Main]\r\nName=Acme\r\n  Spaced Key  =  spaced value  \r\nTab\t=\tv\t\r\n",
     {{"main", "NAME"}, {" MAIN ", "\tName\t"}, {"Main", "Name", "D", 3}, {"Main", "Name", "D", 1},
      {"Main", "Name", "D", 0}, {"Main", "Missing", "D  "}, {"Main", "Missing", "D  \t"}, {"Main", "Missing", " D "},
      {"Main", "Missing", "   "}, {"Main", "Missing", "\"D\" "}, {"Main", "Missing", "'D'"}, {"Main", "Missing", "\"DE\"", 4},
      {"Main", "Missing", "\"DE\"", 3}, {"Main", "Missing", "\""}, {"Main", "Missing", ""}, {"Nowhere", "Name"}},
     {"main", " Main ", "Nowhere"}},
    {"quotes",
     "[Q]\r\na=\"abc\"\r\nb=\"abc\r\nc=abc\"\r\nd='abc'\r\ne=\" abc \"\r\nf= \"abc\" \r\ng=\"\"\r\nh=\"\r\n"
     "i=\"a\"b\"\r\nj='abc\"\r\nl=x\"abc\"\r\nm='\r\nn=''\r\no=\"\"\"\"\r\n",
     {{"Q", "a", "D", 3}, {"Q", "a", "D", 4}, {"Q", "a", "D", 5}, {"Q", "a", "D", 6}, {"Q", "o", "D", 2}}},
    {"long_values",
     "[S]\r\na=" + Repeat('x', 600) + "\r\nb=\"" + Repeat('y', 510) + "\"\r\nc=\"" + Repeat('y', 511) + "\"\r\nd=\"" +
         Repeat('y', 600) + "\"\r\ne=" + Repeat('z', 511) + "\r\nf=" + Repeat('z', 512) + "\r\ng='" + Repeat('q', 509) +
         "'\r\nh=  " + Repeat('w', 520) + "   \r\nk=v\r\n",
     {{"S", "a", "D", 100}, {"S", "c", "D", 100}, {"S", "Missing", Repeat('d', 600)}}},
    {"very_long_lines",
     "[S]\r\nk=" + Repeat('v', 100000) + "\r\n" + Repeat('K', 70000) + "=w\r\n" + Repeat('L', 4000) +
         "=y\r\nn=1\r\n[" + Repeat('N', 70000) + "]\r\nx=2\r\n[" + Repeat('M', 4000) + "]\r\nz=3\r\n",
     {}},
    {"comments",
     "; first\r\n[S]\r\n;k=v\r\n  ;k2=v2\r\n#k3=v3\r\nk4=v4 ; not a comment\r\n// k5=v5\r\nx;y=1\r\n[;T]\r\na=1\r\n",
     {{"S", "k2"}, {"S", "  ;k2"}, {"", "; first"}}},
    {"repeats", "[S]\r\na=1\r\nb=2\r\na=3\r\nA=4\r\n[T]\r\nx=1\r\n[s]\r\nb=9\r\nc=4\r\n[S]\r\nd=5\r\n",
     {{"S", "c"}, {"S", "d"}, {"T", "c"}}},
    {"no_equals", "[S]\r\nalone\r\nk=v\r\n  spaced alone  \r\n=empty key\r\n  =  x\r\nk2=\r\nk3= = x\r\nk4==\r\n",
     {{"S", "alone"}, {"S", "spaced alone"}, {"S", " "}}},
    {"empty_key_first", "[S]\r\n=a\r\n=b\r\nk=v\r\n", {}},
    {"line_ends", "[S]\na=1\rb=2\r\n\n\rc=3\r\r\nd=4", {}},
    {"headers",
     "[ Spaced Sec ]\r\na=1\r\n[NoClose\r\nb=2\r\n[Trail] junk\r\nc=3\r\n[]\r\nd=4\r\n  [Indented]\r\ne=5\r\n"
     "[a]b]\r\nf=6\r\n[x[y]\r\ng=7\r\n[\r\nh=8\r\n[\tT\x0B]\r\ni=9\r\n[k=v]\r\nj=10\r\n",
     {{"NoClose", "b"}, {"a", "f"}, {"", "d"}}},
    {"before_first_header", "k0=v0\r\nalone0\r\n;c=1\r\n[S]\r\nk=v\r\n[]\r\nk1=v1\r\n[ ]\r\nk2=v2\r\n",
     {{"", "k1"}, {"", "k2"}, {" ", "k0"}}},
    {"only_empty_header", "[]\r\nk1=v1\r\n[S]\r\n", {{"", "k1"}}},
    {"empty_file", "", {{"S", "k"}, {"", ""}}},
    {"blanks", EveryBlank(), {}},
    {"letter_case", "[\xC4rger]\r\n\xE4=1\r\nSTRASSE=2\r\n\xC9t\xE9=3\r\n",
     {{"\xE4rger", "\xC4"}, {"\xC4RGER", "strasse"}, {"\xC4rger", "\xC9T\xC9"}}},
    {"high_bytes", [] { std::string t = "[S]\r\n"; for (int c = 0x80; c < 0x100; ++c) t += "h" + std::to_string(c) + "=" + std::string(1, char(c)) + "\r\n"; return t; }(), {}},
    {"nul_bytes",
     "[S]\r\nk1 \0 =v\r\nk2=v \0\r\nk3=\"abc\"\0\r\nk4=\"abc\0\"\r\nk7=\0v\r\nk8=5\0\r\nd\0e=3\r\n \0k10=3\r\n[T\0U]\r\nf=4\r\n[V \0 ]\r\ng=5\r\n"s,
     {{"S", "k1"}, {"S", "d"}, {"T", "f"}, {"V", "g"}}},
    {"nul_first", "\0[S]\r\nk=v\r\n"s, {{"S", "k"}, {"", "k"}}},
    {"ints", ManyInts(), {{"I", "Missing"}, {"Missing", "i0"}}},
    {"utf8_bom", "\xEF\xBB\xBF[S]\r\nk=v\r\nu=\xC3\xA4\xE2\x82\xAC\xE4\xB8\xAD\r\nq=\xE2\x80\x9C\xC5\x93\xC2\x81\r\n"
                 "e=\xF0\x9F\x98\x80\r\nn=1\xC2\x85" "b=2\r\n",
     {}},
    {"utf8_malformed", "\xEF\xBB\xBF[S]\r\na=\xE2\x82\r\nb=\xE2\x82x\r\nc=\xC0\xAF\r\nd=\xED\xA0\x80\r\ne=\xF4\x90\x80\x80\r\n"
                       "f=\x80\r\ng=\xE0\x80\x80\r\nh=\xFF\xFE\xC3\r\ni=\xF0\x9F\x98\r\n",
     {}},
    {"utf8_bom_twice", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nk=v\r\n", {{"S", "k"}}},
    {"utf8_bom_cut", "\xEF\xBB[S]\r\nk=v\r\n", {{"S", "k"}}},
    {"utf16le_bom", "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0u\0=\0\xE4\0\xAC\x20\x2D\x4E\r\0\n\0x"s, {}},
    {"utf16be_bom", "\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0u\0=\0\xE4\x20\xAC"s, {}},
    {"utf16le_no_bom", "[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"s, {{"S", "k"}}},
    {"odd_first_bytes", "\xFF[S]\r\nk=v\r\n[T]\r\nk=v\r\n", {{"S", "k"}}},
};

// The platform fills the buffer with names, each ended by a NUL, and an extra NUL after the last.
// The loop stops at the returned count or at an empty name and converts each name to UTF-8. For
// example, "a\0bc\0\0" with a count of 5 gives {"a", "bc"}.
std::vector<std::string> SplitList(const std::vector<wchar_t>& buffer, DWORD nLength)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < nLength && buffer[i] != L'\0';) {
        const size_t n = wcslen(&buffer[i]);
        names.push_back(Utf8FromWide(&buffer[i], static_cast<int>(n)).str());
        i += n + 1;
    }
    return names;
}

std::wstring Wide(const std::string& s)
{
    return WideFromUtf8(s);
}

// A buffer of 1 << 20 wide characters leaves room for the 70000-character names of the
// very_long_lines case.
std::vector<std::string> PlatformSectionNames(const std::string& path)
{
    std::vector<wchar_t> buffer(1 << 20);
    DWORD n = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), Wide(path).c_str());
    return SplitList(buffer, n);
}

std::vector<std::string> PlatformKeyNames(const std::string& path, const std::string& section)
{
    std::vector<wchar_t> buffer(1 << 20);
    // A null key name asks for the list of key names in the section instead of one value.
    DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), nullptr, L"", buffer.data(),
                                       static_cast<DWORD>(buffer.size()), Wide(path).c_str());
    return SplitList(buffer, n);
}

std::string PlatformString(const std::string& path, const Lookup& q)
{
    // The buffer holds one zero-filled character more than the size passed. The result is built
    // from the returned count, not from a terminator, so only the characters the platform reports
    // are compared.
    std::vector<wchar_t> buffer(q.nBufferSize + 1, L'\0');
    DWORD n = GetPrivateProfileStringW(Wide(q.section).c_str(), Wide(q.key).c_str(), Wide(q.dflt).c_str(),
                                       buffer.data(), static_cast<DWORD>(q.nBufferSize), Wide(path).c_str());
    return Utf8FromWide(buffer.data(), static_cast<int>(n)).str();
}

int PlatformInt(const std::string& path, const Lookup& q)
{
    // The default -7777 is the same one the parser gets, so a missing key or section gives equal
    // answers from both.
    return static_cast<int>(GetPrivateProfileIntW(Wide(q.section).c_str(), Wide(q.key).c_str(), -7777,
                                                  Wide(path).c_str()));
}

// The text the parser gets: as the setup program reads a script.
std::string ParserText(const std::string& bytes)
{
    return HasIniTextMark(bytes) ? bytes : Utf8FromAnsi(bytes);
}

// Shows at most the first 80 bytes, writing bytes below 32 or from 127 up as \xNN and adding the
// full length when the string is longer. For example, "a\tb" is shown as "a\x09b".
std::string Shown(const std::string& s)
{
    std::string out;
    for (unsigned char c : s.substr(0, 80)) {
        char hex[8];
        snprintf(hex, sizeof hex, c < 32 || c >= 127 ? "\\x%02X" : "%c", c);
        out += hex;
    }
    return s.size() > 80 ? out + "...(" + std::to_string(s.size()) + ")" : out;
}

}  // namespace

// For each case the file is written, the parser reads the text through ParserText, and then
// section names, key listings and every lookup are compared with the platform's answers.
TEST(IniTextTest, AnswersAsTheProfileFunctions)
{
    ScratchFolder dir;
    for (const IniCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // One file per case: the platform caches recently read files by name.
        const std::string path = dir / (std::string("case_") + c.name + ".ini");
        WriteFileBytes(path, c.bytes);
        const IniText ini(ParserText(c.bytes));

        EXPECT_EQ(ini.SectionNames(), PlatformSectionNames(path));
        // Names given in a case are in the file's code page, so they are converted to UTF-8 to
        // match what the parser holds.
        std::vector<std::string> listings;
        for (const std::string& section : c.listings)
            listings.push_back(Utf8FromAnsi(section));
        std::vector<Lookup> lookups;
        for (const Lookup& q : c.lookups)
            lookups.push_back(
                Lookup{Utf8FromAnsi(q.section), Utf8FromAnsi(q.key), Utf8FromAnsi(q.dflt), q.nBufferSize});
        // Names beyond 4096 characters stay in the files but are not looked up (see ini_text.h).
        auto fits = [](std::string_view name) { return name.size() <= 4096; };
        // Besides each key the parser found, the text of each of its other lines is also asked for
        // as a key name, so the platform's answer for those lines is compared too.
        for (const IniText::Section& s : ini.Sections()) {
            listings.emplace_back(s.name);
            for (const IniText::Key& k : s.keys)
                if (fits(s.name) && fits(k.name))
                    lookups.push_back(Lookup{std::string(s.name), std::string(k.name)});
            for (const IniText::Line& l : s.other)
                if (fits(s.name) && fits(l.text))
                    lookups.push_back(Lookup{std::string(s.name), std::string(l.text)});
        }
        for (const std::string& section : listings) {
            SCOPED_TRACE("[" + Shown(section) + "]");
            if (fits(section)) {
                EXPECT_EQ(ini.KeyNames(section), PlatformKeyNames(path, section));
            }
        }
        for (const Lookup& q : lookups) {
            SCOPED_TRACE("[" + Shown(q.section) + "] " + Shown(q.key) + " default " + Shown(q.dflt) + " buffer " +
                         std::to_string(q.nBufferSize));
            // Both strings pass through Shown, so a failure prints escaped, readable text on both
            // sides.
            EXPECT_EQ(Shown(ini.GetString(q.section, q.key, q.dflt, q.nBufferSize)), Shown(PlatformString(path, q)));
            EXPECT_EQ(ini.GetInt(q.section, q.key, -7777), PlatformInt(path, q));
        }
    }
}
