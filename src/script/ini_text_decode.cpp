// Byte order marks, UTF-8 checking and UTF-16 decoding for INI text.
#include "ini_text_decode.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsContinuation(const std::string& s, size_t i)
{
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Malformed pieces become one U+FFFD each, cut as the platform cuts them: a lead byte with too few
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
            AppendUtf8(out, kReplacement);
            ++pos;
            continue;
        }
        size_t n = 0;
        while (n < nTrail && IsContinuation(s, pos + 1 + n)) {
            c = (c << 6) | (static_cast<unsigned char>(s[pos + 1 + n]) & 0x3F);
            ++n;
        }
        if (n < nTrail) {
            AppendUtf8(out, kReplacement);
            pos += 1 + n;
        } else if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf8(out, kReplacement);
            pos += 2;
        } else {
            AppendUtf8(out, c);
            pos += 1 + nTrail;
        }
    }
    return out;
}

// A last odd byte counts as a unit of its own.
std::string FromUtf16(const std::string& s, size_t pos, bool bBigEndian)
{
    std::vector<uint32_t> units;
    for (; pos < s.size(); pos += 2) {
        const uint32_t first = static_cast<unsigned char>(s[pos]);
        if (pos + 1 == s.size()) {
            units.push_back(first);
            break;
        }
        const uint32_t second = static_cast<unsigned char>(s[pos + 1]);
        units.push_back(bBigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
        }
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

bool HasIniTextMark(const std::string& bytes)
{
    return StartsWith(bytes, "\xEF\xBB\xBF", 3) || StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2);
}

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
