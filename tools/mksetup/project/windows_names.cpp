// Windows' rules for names: refused characters and device names, UTF-16 lengths, case folding.
#include "windows_names.h"

#include <cstdio>
#include "script/ini_text_decode.h"

namespace {

// Decodes the code point at text[i] and moves i past it; false at a malformed sequence (i then
// moves by one byte).
bool NextCodePoint(const std::string& text, size_t& i, char32_t& c)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int nMore = 0;
    char32_t nMin = 0;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        nMore = 1, nMin = 0x80, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        nMore = 2, nMin = 0x800, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        nMore = 3, nMin = 0x10000, c = lead & 0x07;
    } else {
        ++i;
        return false;
    }
    if (i + nMore >= text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= nMore; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += nMore + 1;
    return true;
}

bool InRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

// The small letter of a capital one, for the scripts FoldedName names.
char32_t FoldLetter(char32_t c)
{
    if (InRange(c, 'A', 'Z'))
        return c + 0x20;
    if (c < 0x80)
        return c;
    if (InRange(c, 0xC0, 0xDE) && c != 0xD7)  // Latin-1, without the multiplication sign
        return c + 0x20;
    if (c == 0x178)  // Y with diaeresis, whose small letter lies in Latin-1
        return 0xFF;
    // Latin Extended-A: capital and small letter side by side. The dotted and dotless i do not
    // pair with each other.
    if (InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177))
        return c | 1;
    if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E))
        return c & 1 ? c + 1 : c;
    // Greek.
    if (InRange(c, 0x391, 0x3A9) && c != 0x3A2)
        return c + 0x20;
    if (c == 0x386)
        return 0x3AC;
    if (InRange(c, 0x388, 0x38A))
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c == 0x3C2)  // the final sigma has the capital of the sigma
        return 0x3C3;
    // Cyrillic.
    if (InRange(c, 0x400, 0x40F))
        return c + 0x50;
    if (InRange(c, 0x410, 0x42F))
        return c + 0x20;
    if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F))
        return c | 1;
    // Armenian, Latin Extended Additional, full-width Latin.
    if (InRange(c, 0x531, 0x556))
        return c + 0x30;
    if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF))
        return c | 1;
    if (InRange(c, 0xFF21, 0xFF3A))
        return c + 0x20;
    return c;
}

bool EqualsAsciiNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 0x20) : a[i];
        if (x != b[i])
            return false;
    }
    return i == a.size() && !b[i];
}

// The device a name opens, or "": Windows takes the part before the first dot, without trailing
// spaces, and opens the device of that name whatever follows ("nul.txt", "Com1 .log").
std::string DeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (EqualsAsciiNoCase(stem, device))
            return device;
    if (stem.size() < 4)
        return "";
    const std::string head = stem.substr(0, 3), tail = stem.substr(3);
    if (!EqualsAsciiNoCase(head, "COM") && !EqualsAsciiNoCase(head, "LPT"))
        return "";
    // COM1 to COM9, and the superscript digits one, two and three, which Windows also takes.
    const bool bDigit = tail.size() == 1 && tail[0] >= '1' && tail[0] <= '9';
    const bool bSuperscript = tail == "\xC2\xB9" || tail == "\xC2\xB2" || tail == "\xC2\xB3";
    if (!bDigit && !bSuperscript)
        return "";
    return (EqualsAsciiNoCase(head, "COM") ? "COM" : "LPT") + tail;
}

}  // namespace

bool IsUtf8(const std::string& text)
{
    char32_t c = 0;
    for (size_t i = 0; i < text.size();)
        if (!NextCodePoint(text, i, c))
            return false;
    return true;
}

size_t Utf16Length(const std::string& utf8)
{
    size_t n = 0;
    char32_t c = 0;
    for (size_t i = 0; i < utf8.size();) {
        bool bGood = NextCodePoint(utf8, i, c);
        n += bGood && c > 0xFFFF ? 2 : 1;
    }
    return n;
}

std::string FoldedName(const std::string& utf8)
{
    std::string folded;
    char32_t c = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        if (NextCodePoint(utf8, i, c))
            AppendUtf8(folded, FoldLetter(c));
        else
            folded += utf8[start];
    }
    return folded;
}

std::string NameProblem(const std::string& name)
{
    if (name.empty())
        return "is empty";
    if (!IsUtf8(name))
        return "is not valid UTF-8 (names are read as UTF-8)";
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", u);
            return std::string("holds the control character ") + code + ", which Windows does not allow in names";
        }
        if (std::string("<>:\"/\\|?*").find(c) != std::string::npos)
            return std::string("holds '") + c + "', which Windows does not allow in names";
    }
    if (name.back() == '.')
        return "ends in a dot, which Windows drops";
    if (name.back() == ' ')
        return "ends in a space, which Windows drops";
    const std::string device = DeviceName(name);
    if (!device.empty())
        return "is the device name " + device + " (with any extension Windows opens the device, not a file)";
    const size_t nLength = Utf16Length(name);
    if (nLength > kMaxNameLength)
        return "is " + std::to_string(nLength) + " characters long; Windows allows " +
               std::to_string(kMaxNameLength) + " in one name";
    return "";
}
