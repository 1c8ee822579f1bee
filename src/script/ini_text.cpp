// IniText: parsing INI text and answering as the profile functions answer.
#include "ini_text.h"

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

size_t IniNameHash::operator()(std::string_view name) const
{
    // FNV-1a over the bytes with ASCII letters lowered.
    uint64_t nHash = 14695981039346656037ull;
    for (char c : name)
        nHash = (nHash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(nHash);
}

const IniText::Key* IniText::Section::Find(std::string_view name) const
{
    for (const Key& k : keys)
        if (IniNamesEqual(k.name, name))
            return &k;
    return nullptr;
}

// Not make_shared: built without type information, it would bring the library's exception support
// into the Windows programs.
IniText::IniText(const std::string& bytes) : m_text(new std::string(DecodeIniBytes(bytes)))
{
    const std::string_view text = *m_text;
    m_sections.push_back(Section());
    int nLine = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        ++nLine;
        pos = end;
        if (pos < text.size())
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        if (line.empty())
            continue;
        const size_t close = line.rfind(']');
        if (line[0] == '[' && close != std::string_view::npos) {
            // Entries of a script come by the thousand: no section keeps room it will not use.
            m_sections.back().keys.shrink_to_fit();
            Section s;
            s.name = CutAtNul(Trim(line.substr(1, close - 1)));
            s.header = line;
            s.line = nLine;
            m_sections.push_back(std::move(s));
            continue;
        }
        Section& current = m_sections.back();
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            current.other.push_back(Line{line, nLine});
            continue;
        }
        current.keys.push_back(Key{CutAtNul(Trim(line.substr(0, eq))), CutAtNul(Trim(line.substr(eq + 1))), nLine});
    }
    m_sections.back().keys.shrink_to_fit();
    m_sections.shrink_to_fit();
    m_firstSection.reserve(m_sections.size());
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_firstSection.emplace(m_sections[i].name, i);
}

const IniText::Section* IniText::FindSection(std::string_view name) const
{
    auto found = m_firstSection.find(name);
    return found == m_firstSection.end() ? nullptr : &m_sections[found->second];
}

std::string IniText::GetString(std::string_view strSection, std::string_view strKey, std::string_view strDefault,
                               size_t nBufferSize) const
{
    const Section* section = FindSection(Trim(CutAtNul(strSection)));
    const Key* key = section ? section->Find(Trim(CutAtNul(strKey))) : nullptr;
    if (key)
        return CopyOut(key->value, nBufferSize);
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
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (!m_sections[i].name.empty())
            names.emplace_back(m_sections[i].name);
    return names;
}

std::vector<std::string> IniText::KeyNames(std::string_view strSection) const
{
    std::vector<std::string> names;
    const Section* section = FindSection(CutAtNul(strSection));  // the listing does not trim the name
    if (!section)
        return names;
    for (const Key& k : section->keys) {
        if (k.name.empty())
            break;
        if (k.name[0] != ';')
            names.emplace_back(k.name);
    }
    return names;
}
