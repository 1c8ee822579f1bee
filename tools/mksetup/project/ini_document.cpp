// The builder's strict reading of INI text over the setup program's parser, line numbers kept.
#include "ini_document.h"

#include <algorithm>
#include "errors.h"
#include "file_bytes.h"
#include "script/ini_text.h"

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return IniNamesEqual(a, b);
}

std::string ValueAsRead(const std::string& value)
{
    const IniText ini("[v]\nv=" + value + "\n");
    return ini.GetString("v", "v", "", value.size() + 2);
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

namespace {

// One non-blank line of the file, as the parser classified it.
struct ParsedLine {
    int line = 0;
    const IniText::Section* section = nullptr;  // the header line itself, or the section holding the line
    const IniText::Key* key = nullptr;          // a key=value line
    const IniText::Line* other = nullptr;       // a line without '='
};

bool IsComment(std::string_view text)
{
    return !text.empty() && (text[0] == ';' || text[0] == '#');
}

// Every line in file order, so that the first mistake in the file is the one reported.
std::vector<ParsedLine> LinesInOrder(const std::vector<IniText::Section>& sections)
{
    std::vector<ParsedLine> lines;
    for (const IniText::Section& s : sections) {
        if (s.line > 0)
            lines.push_back(ParsedLine{s.line, &s, nullptr, nullptr});
        for (const IniText::Key& k : s.keys)
            lines.push_back(ParsedLine{k.line, &s, &k, nullptr});
        for (const IniText::Line& l : s.other)
            lines.push_back(ParsedLine{l.line, &s, nullptr, &l});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ParsedLine& a, const ParsedLine& b) { return a.line < b.line; });
    return lines;
}

}  // namespace

IniDocument ParseIniText(const std::string& text, const std::string& path)
{
    const bool bUtf8Mark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;  // left by some editors
    const IniText ini(bUtf8Mark ? text.substr(3) : text);
    IniDocument doc;
    doc.path = path;
    const std::vector<IniText::Section> sections = ini.Sections();
    for (const ParsedLine& p : LinesInOrder(sections)) {
        const int line = p.line;
        if (p.other) {
            const std::string s(p.other->text);
            if (IsComment(s))
                continue;
            if (s[0] == '[')
                throw InputError(Located(path, line, "section header without closing ']'"));
            throw InputError(Located(path, line, "expected key=value or [section], found '" + s + "'"));
        }
        if (!p.key) {
            const IniText::Section& header = *p.section;
            const std::string name(header.name);
            if (header.header.back() != ']')
                throw InputError(Located(path, line, "section header without closing ']'"));
            if (name.empty())
                throw InputError(Located(path, line, "empty section name"));
            if (const IniSection* first = doc.Find(name))
                throw InputError(Located(path, line, "section [" + name + "] given twice (first on line " +
                                                         std::to_string(first->line) + ")"));
            doc.sections.push_back(IniSection{name, line, {}});
            continue;
        }
        const IniText::Key& key = *p.key;
        const std::string name(key.name);
        if (IsComment(name))
            continue;
        if (name[0] == '[')
            throw InputError(Located(path, line, "section header without closing ']'"));
        if (p.section->line == 0)
            throw InputError(Located(path, line, "key outside of any section"));
        if (name.empty())
            throw InputError(Located(path, line, "empty key name"));
        IniSection& section = doc.sections.back();
        if (const IniValue* first = section.Find(name))
            throw InputError(Located(path, line, "key " + name + " given twice in [" + section.name +
                                                     "] (first on line " + std::to_string(first->line) + ")"));
        section.values.push_back(IniValue{name, std::string(key.value), line});
    }
    return doc;
}

IniDocument ParseIniFile(const std::string& path)
{
    return ParseIniText(ReadWholeFile(path), path);
}
