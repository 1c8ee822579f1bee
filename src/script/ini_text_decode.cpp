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

// The piece of UTF-8 at pos: its length, and its code point in *pc; false for a malformed piece,
// which stands for one U+FFFD, cut as the platform cuts them: a lead byte with too few
// continuation bytes is one piece with them; a complete but overlong, surrogate or too large
// sequence loses its lead byte and first continuation byte as one piece, the rest one by one.
bool Utf8Piece(const std::string& s, size_t pos, uint32_t* pc, size_t* pnLength)
{
    const unsigned char lead = static_cast<unsigned char>(s[pos]);
    size_t nTrail = 0;
    uint32_t c = 0, nMin = 0;
    *pc = kReplacement;
    *pnLength = 1;
    if (lead < 0x80) {
        *pc = lead;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        nTrail = 1, c = lead & 0x1F, nMin = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nTrail = 2, c = lead & 0x0F, nMin = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nTrail = 3, c = lead & 0x07, nMin = 0x10000;
    } else {
        return false;
    }
    size_t n = 0;
    while (n < nTrail && IsContinuation(s, pos + 1 + n)) {
        c = (c << 6) | (static_cast<unsigned char>(s[pos + 1 + n]) & 0x3F);
        ++n;
    }
    if (n < nTrail) {
        *pnLength = 1 + n;
        return false;
    }
    if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *pnLength = 2;
        return false;
    }
    *pc = c;
    *pnLength = 1 + nTrail;
    return true;
}

// Text that is well-formed throughout is the bytes after pos, moved rather than copied: a large
// script is never held twice.
std::string FromUtf8(std::string s, size_t pos)
{
    uint32_t c = 0;
    size_t nLength = 0;
    size_t i = pos;
    while (i < s.size() && Utf8Piece(s, i, &c, &nLength))
        i += nLength;
    if (i == s.size()) {
        s.erase(0, pos);
        return s;
    }
    std::string out;
    out.reserve(s.size() - pos);
    for (i = pos; i < s.size(); i += nLength) {
        Utf8Piece(s, i, &c, &nLength);
        AppendUtf8(out, c);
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

std::string DecodeIniBytes(std::string bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
        return FromUtf8(std::move(bytes), 3);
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
