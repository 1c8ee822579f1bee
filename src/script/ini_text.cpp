// IniText: parsing INI text and answering as the profile functions answer.
#include "ini_text.h"

#include <algorithm>
#include <cstdint>
#include "ini_text_decode.h"

namespace {

constexpr size_t kIntBufferSize = 30;  // GetPrivateProfileIntW reads at most 29 characters

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The platform keeps names and values as C strings: a NUL ends them.
std::string_view CutAtNul(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The UTF-16 units of a UTF-8 character starting with lead.
size_t UnitsOf(char lead)
{
    return (static_cast<unsigned char>(lead) & 0xF8) == 0xF0 ? 2 : 1;
}

size_t Utf16Length(std::string_view s)
{
    size_t n = 0;
    for (char c : s)
        if (!IsUtf8Continuation(c))
            n += UnitsOf(c);
    return n;
}

// The longest start of s that takes at most nUnits UTF-16 units; a character is never split.
std::string Utf16Prefix(std::string_view s, size_t nUnits)
{
    size_t nUsed = 0, end = 0;
    while (end < s.size()) {
        const size_t n = UnitsOf(s[end]);
        if (nUsed + n > nUnits)
            break;
        nUsed += n;
        for (++end; end < s.size() && IsUtf8Continuation(s[end]);)
            ++end;
    }
    return std::string(s.substr(0, end));
}

void PopCharacter(std::string& s)
{
    while (!s.empty() && IsUtf8Continuation(s.back()))
        s.pop_back();
    if (!s.empty())
        s.pop_back();
}

// Copies text into a buffer of nSize UTF-16 units as the profile functions do, dropping matching
// quotes.
std::string CopyOut(std::string_view text, size_t nSize)
{
    if (nSize == 0)
        return std::string();
    const bool bQuoted = text.size() > 1 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0];
    const std::string_view rest = bQuoted ? text.substr(1) : text;
    std::string out = Utf16Prefix(rest, nSize - 1);
    // The closing quote is removed as the last character copied, even when it did not fit.
    if (bQuoted && nSize >= Utf16Length(rest) && !out.empty())
        PopCharacter(out);
    return out;
}

// The number reader skips more white space than the parser trims: also the separators 0x1C..0x1F.
bool IsNumberSpace(char c)
{
    return IsBlank(c) || c == '\r' || c == '\n' || (c >= '\x1C' && c <= '\x1F');
}

int ParseProfileInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsNumberSpace(s[i]))
        ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        bNegative = s[i++] == '-';
    uint32_t n = 0;
    if (s.compare(i, 2, "0x") == 0) {
        for (i += 2; i < s.size(); ++i) {
            const char c = LowerAscii(s[i]);
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            n = n * 16 + static_cast<uint32_t>(digit);
        }
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            n = n * 10 + static_cast<uint32_t>(s[i] - '0');
    }
    if (bNegative)
        n = 0u - n;
    return static_cast<int>(n);
}

// A header line: '[' first and a ']' somewhere; its name is what lies between the '[' and the
// last ']', trimmed.
bool IsHeader(std::string_view line)
{
    return line[0] == '[' && line.rfind(']') != std::string_view::npos;
}

std::string_view HeaderName(std::string_view line)
{
    return CutAtNul(Trim(line.substr(1, line.rfind(']') - 1)));
}

// A key's line splits at its first '='.
std::string_view KeyName(std::string_view line)
{
    return CutAtNul(Trim(line.substr(0, line.find('='))));
}

std::string_view KeyValue(std::string_view line)
{
    return CutAtNul(Trim(line.substr(line.find('=') + 1)));
}

// Calls onLine(trimmed line, where it starts in text, its 1-based number) for every non-blank
// line. Lines end at CR, LF or CR LF.
template <class OnLine>
void WalkLines(std::string_view text, OnLine onLine)
{
    int nLine = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(pos, end - pos);
        const std::string_view line = Trim(raw);
        ++nLine;
        const size_t nStart = pos + static_cast<size_t>(line.data() - raw.data());
        pos = end;
        if (pos < text.size())
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        if (!line.empty())
            onLine(line, nStart, nLine);
    }
}

}  // namespace

std::string IniNameKey(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

bool IniNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

int IniNamesCompare(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

size_t IniNameHash(std::string_view name)
{
    // FNV-1a over the bytes with ASCII letters lowered.
    uint64_t nHash = 14695981039346656037ull;
    for (char c : name)
        nHash = (nHash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(nHash);
}

IniText::IniText(std::string bytes)
    : m_text(new std::string(HasIniTextMark(bytes) ? DecodeIniBytes(bytes) : std::move(bytes)))
{
    m_sections.push_back(SectionAt{kNoHeader, 0});
    WalkLines(*m_text, [this](std::string_view line, size_t nStart, int) {
        if (IsHeader(line))
            m_sections.push_back(SectionAt{static_cast<uint32_t>(nStart), static_cast<uint32_t>(m_keys.size())});
        else if (line.find('=') != std::string_view::npos)
            m_keys.push_back(static_cast<uint32_t>(nStart));
    });
    // A script of many entries keeps no room it will not use.
    m_sections.shrink_to_fit();
    m_keys.shrink_to_fit();
    m_byName.resize(m_sections.size());
    for (size_t i = 0; i < m_byName.size(); ++i)
        m_byName[i] = static_cast<uint32_t>(i);
    // Of sections of one name the first in the file comes first. A heap sort: the setup program
    // carries less code for it than for the library's introsort.
    const auto byName = [this](uint32_t a, uint32_t b) {
        const int nOrder = IniNamesCompare(SectionName(a), SectionName(b));
        return nOrder < 0 || (nOrder == 0 && a < b);
    };
    std::make_heap(m_byName.begin(), m_byName.end(), byName);
    std::sort_heap(m_byName.begin(), m_byName.end(), byName);
}

std::string_view IniText::LineAt(uint32_t nStart) const
{
    const std::string_view text = *m_text;
    const size_t nEnd = text.find_first_of("\r\n", nStart);
    return Trim(text.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
}

std::string_view IniText::SectionName(size_t nSection) const
{
    const uint32_t nHeader = m_sections[nSection].nHeader;
    return nHeader == kNoHeader ? std::string_view() : HeaderName(LineAt(nHeader));
}

size_t IniText::FindSection(std::string_view name) const
{
    size_t nLow = 0, nHigh = m_byName.size();
    while (nLow < nHigh) {
        const size_t nMiddle = nLow + (nHigh - nLow) / 2;
        if (IniNamesCompare(SectionName(m_byName[nMiddle]), name) < 0)
            nLow = nMiddle + 1;
        else
            nHigh = nMiddle;
    }
    if (nLow < m_byName.size() && IniNamesEqual(SectionName(m_byName[nLow]), name))
        return m_byName[nLow];
    return m_sections.size();
}

bool IniText::FindValue(size_t nSection, std::string_view name, std::string_view* pValue) const
{
    const size_t nEnd = nSection + 1 < m_sections.size() ? m_sections[nSection + 1].nFirstKey : m_keys.size();
    for (size_t i = m_sections[nSection].nFirstKey; i < nEnd; ++i) {
        const std::string_view line = LineAt(m_keys[i]);
        if (IniNamesEqual(KeyName(line), name)) {
            *pValue = KeyValue(line);
            return true;
        }
    }
    return false;
}

std::vector<IniText::Section> IniText::Sections() const
{
    std::vector<Section> sections;
    if (!m_text)
        return sections;
    sections.resize(1);
    WalkLines(*m_text, [&sections](std::string_view line, size_t, int nLine) {
        if (IsHeader(line)) {
            Section s;
            s.name = HeaderName(line);
            s.header = line;
            s.line = nLine;
            sections.push_back(std::move(s));
        } else if (line.find('=') != std::string_view::npos) {
            sections.back().keys.push_back(Key{KeyName(line), KeyValue(line), nLine});
        } else {
            sections.back().other.push_back(Line{line, nLine});
        }
    });
    return sections;
}

std::vector<IniText::Key> IniText::SectionKeys(std::string_view name) const
{
    std::vector<Key> keys;
    const size_t nSection = FindSection(name);
    if (nSection == m_sections.size())
        return keys;
    const size_t nEnd = nSection + 1 < m_sections.size() ? m_sections[nSection + 1].nFirstKey : m_keys.size();
    for (size_t i = m_sections[nSection].nFirstKey; i < nEnd; ++i) {
        const std::string_view line = LineAt(m_keys[i]);
        keys.push_back(Key{KeyName(line), KeyValue(line), 0});
    }
    return keys;
}

bool IniText::HasKey(std::string_view strSection, std::string_view strKey) const
{
    const size_t nSection = FindSection(Trim(CutAtNul(strSection)));
    std::string_view value;
    return nSection < m_sections.size() && FindValue(nSection, Trim(CutAtNul(strKey)), &value);
}

std::string IniText::GetString(std::string_view strSection, std::string_view strKey, std::string_view strDefault,
                               size_t nBufferSize) const
{
    const size_t nSection = FindSection(Trim(CutAtNul(strSection)));
    std::string_view value;
    if (nSection < m_sections.size() && FindValue(nSection, Trim(CutAtNul(strKey)), &value))
        return CopyOut(value, nBufferSize);
    // The default loses its trailing spaces (not other blanks), but never its first character.
    std::string dflt(CutAtNul(strDefault));
    while (dflt.size() > 1 && dflt.back() == ' ')
        dflt.pop_back();
    return CopyOut(dflt, nBufferSize);
}

int IniText::GetInt(std::string_view strSection, std::string_view strKey, int nDefault) const
{
    const std::string s = GetString(strSection, strKey, std::string_view(), kIntBufferSize);
    return s.empty() ? nDefault : ParseProfileInt(s);
}

std::vector<std::string> IniText::SectionNames() const
{
    std::vector<std::string> names;
    for (size_t i = 1; i < m_sections.size(); ++i) {
        const std::string_view name = SectionName(i);
        if (!name.empty())
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> IniText::KeyNames(std::string_view strSection) const
{
    std::vector<std::string> names;
    for (const Key& k : SectionKeys(CutAtNul(strSection))) {  // the listing does not trim the name
        if (k.name.empty())
            break;
        if (k.name[0] != ';')
            names.emplace_back(k.name);
    }
    return names;
}
