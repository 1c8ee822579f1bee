// libFuzzer target: arbitrary bytes through the INI parser and its lookups, and through its
// decoding of text after a byte order mark (UTF-8, UTF-16 in either order): the setup script's,
// and the installation log's as the setup program writes it (UTF-16LE). The uninstaller reads a
// log through the system's profile functions, which have no portable counterpart to fuzz.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "script/ini_text.h"
#include "script/ini_text_decode.h"

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "ini text: %s\n", pszWhat);
        std::abort();
    }
}

// Whether s is well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF),
// checked by the table of well-formed byte sequences rather than by decoding.
bool IsWellFormedUtf8(const std::string& s)
{
    size_t i = 0;
    auto in = [&](size_t k, unsigned lo, unsigned hi) {
        if (i + k >= s.size())
            return false;
        const unsigned b = static_cast<unsigned char>(s[i + k]);
        return b >= lo && b <= hi;
    };
    while (i < s.size()) {
        const unsigned b = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (b < 0x80)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF && in(1, 0x80, 0xBF))
            n = 2;
        else if (b == 0xE0 && in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF))
            n = 3;
        else if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF))
            n = 3;
        else if (b == 0xED && in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF))
            n = 3;
        else if (b == 0xF0 && in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            n = 4;
        else if (b >= 0xF1 && b <= 0xF3 && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            n = 4;
        else if (b == 0xF4 && in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            n = 4;
        else
            return false;
        i += n;
    }
    return true;
}

// Well-formed UTF-8 text as UTF-16 after its byte order mark, in the byte order asked: a
// Unicode script in either order, or a Unicode installation log (little-endian).
std::string Utf16WithMark(const std::string& utf8, bool bBigEndian)
{
    std::string out = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](uint32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bBigEndian ? high : low;
        out += bBigEndian ? low : high;
    };
    for (size_t i = 0; i < utf8.size();) {
        const unsigned b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
        i += n;
    }
    return out;
}

bool StartsWith(const std::string& s, const std::string& mark)
{
    return s.compare(0, mark.size(), mark) == 0;
}

void CheckDecoding(const std::string& bytes)
{
    const bool bMarked = StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") ||
                         StartsWith(bytes, "\xFE\xFF");
    Require(HasIniTextMark(bytes) == bMarked, "a mark is EF BB BF, FF FE or FE FF at the start");
    const std::string text = DecodeIniBytes(bytes);
    // Text after a mark comes out as well-formed UTF-8 whatever the bytes were; without a mark
    // the bytes are the caller's to convert.
    Require(bMarked ? IsWellFormedUtf8(text) : text == bytes, "decoded text is UTF-8, unmarked bytes unchanged");
    Require(!bMarked || DecodeIniBytes("\xEF\xBB\xBF" + text) == text, "decoding decoded text again changes nothing");
    if (IsWellFormedUtf8(bytes)) {
        Require(DecodeIniBytes("\xEF\xBB\xBF" + bytes) == bytes, "well-formed UTF-8 after its mark is kept");
        Require(DecodeIniBytes(Utf16WithMark(bytes, false)) == bytes, "UTF-16LE comes back as the text it encodes");
        Require(DecodeIniBytes(Utf16WithMark(bytes, true)) == bytes, "UTF-16BE comes back as the text it encodes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const IniText ini(bytes);
    for (const IniText::Section& s : ini.Sections()) {
        for (const IniText::Key& k : s.keys) {
            ini.GetString(s.name, k.name, "\"default\" ", 4);
            ini.GetString(s.name, k.name, "", 512);
            ini.GetInt(s.name, k.name, -1);
        }
        ini.KeyNames(s.name);
    }
    ini.SectionNames();
    CheckDecoding(bytes);
    return 0;
}
