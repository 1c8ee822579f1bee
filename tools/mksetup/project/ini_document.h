// An INI file as the builder reads it: IniText's sections and keys, checked strictly, with line numbers.
#pragma once

#include <string>
#include <vector>

struct IniValue {
    std::string key;
    std::string value;  // as written: trimmed, quotes kept
    int line = 0;
};

struct IniSection {
    std::string name;
    int line = 0;
    std::vector<IniValue> values;

    // The value under key, compared without regard to case as the profile functions do; or null.
    const IniValue* Find(const std::string& key) const;
};

struct IniDocument {
    std::string path;
    std::vector<IniSection> sections;

    const IniSection* Find(const std::string& name) const;
};

// Parses INI text with the setup program's parser (script/ini_text.h), after dropping a UTF-8 byte
// order mark (the text is kept as written). Lines starting with ';' or '#' are comments. Throws
// InputError naming path and line for a line that is neither a section nor key=value, a section
// header not ending in ']', an empty section or key name, a key outside any section, and a section
// or key given twice.
IniDocument ParseIniText(const std::string& text, const std::string& path);
// Reads and parses a file; InputError when it cannot be read.
IniDocument ParseIniFile(const std::string& path);

bool EqualsNoCase(const std::string& a, const std::string& b);

// A value as the setup program reads it from its script (script/ini_text.h): one pair of matching
// quotes around it ("..." or '...') dropped, blanks at either end trimmed. value holds no line break.
std::string ValueAsRead(const std::string& value);
