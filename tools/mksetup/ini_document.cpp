// Parsing of INI text with line numbers, strict enough to catch typing mistakes.
#include "ini_document.h"

#include <cctype>
#include "errors.h"
#include "file_bytes.h"

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const IniValue* IniSection::Find(const std::string& key) const
{
    for (const IniValue& v : values)
        if (EqualsNoCase(v.key, key))
            return &v;
    return nullptr;
}

const IniSection* IniDocument::Find(const std::string& name) const
{
    for (const IniSection& s : sections)
        if (EqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

static std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

IniDocument ParseIniText(const std::string& text, const std::string& path)
{
    IniDocument doc;
    doc.path = path;
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;  // a UTF-8 byte order mark left by some editors
    int line = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::string s = Trim(raw);
        if (s.empty() || s[0] == ';' || s[0] == '#')
            continue;
        if (s[0] == '[') {
            if (s.back() != ']')
                throw InputError(Located(path, line, "section header without closing ']'"));
            std::string name = Trim(s.substr(1, s.size() - 2));
            if (name.empty())
                throw InputError(Located(path, line, "empty section name"));
            if (const IniSection* first = doc.Find(name))
                throw InputError(Located(path, line, "section [" + name + "] given twice (first on line " +
                                                         std::to_string(first->line) + ")"));
            doc.sections.push_back(IniSection{name, line, {}});
            continue;
        }
        size_t eq = s.find('=');
        if (eq == std::string::npos)
            throw InputError(Located(path, line, "expected key=value or [section], found '" + s + "'"));
        if (doc.sections.empty())
            throw InputError(Located(path, line, "key outside of any section"));
        std::string key = Trim(s.substr(0, eq));
        if (key.empty())
            throw InputError(Located(path, line, "empty key name"));
        IniSection& section = doc.sections.back();
        if (const IniValue* first = section.Find(key))
            throw InputError(Located(path, line, "key " + key + " given twice in [" + section.name +
                                                     "] (first on line " + std::to_string(first->line) + ")"));
        section.values.push_back(IniValue{key, Trim(s.substr(eq + 1)), line});
    }
    return doc;
}

IniDocument ParseIniFile(const std::string& path)
{
    return ParseIniText(ReadWholeFile(path), path);
}
