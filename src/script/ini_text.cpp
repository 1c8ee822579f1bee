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

size_t IniNameHash(std::string_view name)
{
    // FNV-1a over the bytes with ASCII letters lowered.
    uint64_t nHash = 14695981039346656037ull;
    for (char c : name)
        nHash = (nHash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(nHash);
}

IniText::IniText(std::string bytes)
    : m_text(new std::string(DecodeIniBytes(std::move(bytes))))
{
    // Room for every line that may be a header or a key, counted first: a script of many entries
    // never holds a growing index's old and new room at once.
    const std::string_view text = *m_text;
    m_sections.reserve(1 + static_cast<size_t>(std::count(text.begin(), text.end(), '[')));
    m_keys.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '=')));
    m_sections.push_back(SectionAt{kNoHeader, 0, 0});
    WalkLines(*m_text, [this](std::string_view line, size_t nStart, int) {
        if (IsHeader(line)) {
            const std::string_view name = HeaderName(line);  // a view into the text
            m_sections.push_back(SectionAt{static_cast<uint32_t>(name.data() - m_text->data()),
                                           static_cast<uint32_t>(name.size()), static_cast<uint32_t>(m_keys.size())});
        } else if (line.find('=') != std::string_view::npos) {
            m_keys.push_back(static_cast<uint32_t>(nStart));
        }
    });
    // A script of many entries keeps no room it will not use.
    m_sections.shrink_to_fit();
    m_keys.shrink_to_fit();
    // Open addressing, at most three quarters full: a lookup hashes the name and compares one or
    // two. The first section of each name is the one found, the part before any header (named "")
    // first.
    size_t nSlots = 16;
    while (nSlots * 3 < 4 * m_sections.size())
        nSlots *= 2;
    m_byName.assign(nSlots, kNoHeader);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const std::string_view name = SectionName(i);
        for (size_t nSlot = IniNameHash(name) & (nSlots - 1);; nSlot = (nSlot + 1) & (nSlots - 1)) {
            if (m_byName[nSlot] == kNoHeader) {
                m_byName[nSlot] = static_cast<uint32_t>(i);
                break;
            }
            if (IniNamesEqual(SectionName(m_byName[nSlot]), name))
                break;
        }
    }
}

std::string_view IniText::LineAt(uint32_t nStart) const
{
    const std::string_view text = *m_text;
    const size_t nEnd = text.find_first_of("\r\n", nStart);
    return Trim(text.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
}

std::string_view IniText::SectionName(size_t nSection) const
{
    const SectionAt& section = m_sections[nSection];
    return section.nName == kNoHeader ? std::string_view()
                                      : std::string_view(*m_text).substr(section.nName, section.nNameLength);
}

size_t IniText::FindSection(std::string_view name) const
{
    if (m_byName.empty())
        return m_sections.size();
    const size_t nMask = m_byName.size() - 1;
    for (size_t nSlot = IniNameHash(name) & nMask; m_byName[nSlot] != kNoHeader; nSlot = (nSlot + 1) & nMask) {
        if (IniNamesEqual(SectionName(m_byName[nSlot]), name))
            return m_byName[nSlot];
    }
    return m_sections.size();
}

bool IniText::FindValue(size_t nSection, std::string_view name, std::string_view* pValue) const
{
    const size_t nEnd = nSection + 1 < m_sections.size() ? m_sections[nSection + 1].nFirstKey : m_keys.size();
    const std::string_view text = *m_text;
    for (size_t i = m_sections[nSection].nFirstKey; i < nEnd; ++i) {
        // A key's line holds an '=' (else it is no key): the first one after its start is its own,
        // so the name is found without looking for the line's end.
        if (IniNamesEqual(KeyName(text.substr(m_keys[i])), name)) {
            *pValue = KeyValue(LineAt(m_keys[i]));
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
