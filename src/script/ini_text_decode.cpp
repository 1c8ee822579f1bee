// Byte order marks, UTF-8 and UTF-16 decoding and code page 1252 for INI text.
#include "ini_text_decode.h"

#include <cstdint>

namespace {

// The characters of code page 1252 at 0x80..0x9F; above 0x9F the code equals the character.
const uint16_t kHighCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One UTF-16 unit written in code page 1252.
char AnsiOf(uint32_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHighCharacters[i] == unit)
            return static_cast<char>(0x80 + i);
    return '?';
}

void AppendCodePoint(std::string& out, uint32_t c)
{
    if (c > 0xFFFF)
        out += "??";  // a surrogate pair: two units, neither of them in the code page
    else
        out += AnsiOf(c);
}

bool IsContinuation(const std::string& s, size_t i)
{
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Malformed pieces become one '?' each, cut as the platform cuts them: a lead byte with too few
// continuation bytes is one piece with them; a complete but overlong, surrogate or too large
// sequence loses its lead byte and first continuation byte as one piece, the rest one by one.
std::string FromUtf8(const std::string& s, size_t pos)
{
    std::string out;
    while (pos < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[pos]);
        size_t nTrail = 0;
        uint32_t c = 0, nMin = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++pos;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            nTrail = 1, c = lead & 0x1F, nMin = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            nTrail = 2, c = lead & 0x0F, nMin = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            nTrail = 3, c = lead & 0x07, nMin = 0x10000;
        } else {
            out += '?';
            ++pos;
            continue;
        }
        size_t n = 0;
        while (n < nTrail && IsContinuation(s, pos + 1 + n)) {
            c = (c << 6) | (static_cast<unsigned char>(s[pos + 1 + n]) & 0x3F);
            ++n;
        }
        if (n < nTrail) {
            out += '?';
            pos += 1 + n;
        } else if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += '?';
            pos += 2;
        } else {
            AppendCodePoint(out, c);
            pos += 1 + nTrail;
        }
    }
    return out;
}

// A last odd byte counts as a unit of its own.
std::string FromUtf16(const std::string& s, size_t pos, bool bBigEndian)
{
    std::string out;
    for (; pos < s.size(); pos += 2) {
        const uint32_t first = static_cast<unsigned char>(s[pos]);
        if (pos + 1 == s.size()) {
            out += AnsiOf(first);
            break;
        }
        const uint32_t second = static_cast<unsigned char>(s[pos + 1]);
        out += AnsiOf(bBigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return out;
}

bool StartsWith(const std::string& s, const char* mark, size_t nLength)
{
    return s.size() >= nLength && s.compare(0, nLength, mark, nLength) == 0;
}

}  // namespace

std::string DecodeIniBytes(const std::string& bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
        return FromUtf8(bytes, 3);
    if (StartsWith(bytes, "\xFF\xFE", 2))
        return FromUtf16(bytes, 2, false);
    if (StartsWith(bytes, "\xFE\xFF", 2))
        return FromUtf16(bytes, 2, true);
    return bytes;
}
