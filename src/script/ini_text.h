// IniText: an INI file parsed once into memory, answering lookups as the Windows profile functions do.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// True when both names are equal, ASCII letters compared without case (as the profile functions do).
bool IniNamesEqual(std::string_view a, std::string_view b);

// Hash and equality of names as the profile functions compare them, for maps keyed by views.
struct IniNameHash {
    size_t operator()(std::string_view name) const;
};
struct IniNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return IniNamesEqual(a, b); }
};

// The rules below were measured against GetPrivateProfileStringW, GetPrivateProfileIntW and the
// section and key listing calls (tests/windows/foundation/ini_text_test.cpp holds the cases).
//
// Text: UTF-8; the bytes pass through DecodeIniBytes (byte order marks; bytes without a mark are
// taken as they are). Lines end at CR, LF or CR LF.
// Blanks are space, tab, VT, FF and SUB (0x1A); every line, name and value is trimmed of them.
// A NUL byte ends the name or value it falls in (after trimming), not the line.
//   [name]      a section: the text up to the line's last ']', trimmed; without ']' the line is not
//               a section header. Repeated sections do not merge: lookups see the first one only.
//   key=value   a key in the current section, split at the first '='. A line starting with ';' is
//               such a key too when it holds '=' (it is found by its name but never listed).
//   other       a line without '=' is kept but is no key.
// Lines before the first header form a section named "", which lookups of "" find; a later "[]"
// section is never found. Names compare without case for ASCII letters only (not for any other character).
// Lookup names are trimmed like the file's names (the key listing takes its section name as given).
// Of repeated keys the first wins. Lookup names longer than 4096 characters were not measured: the
// platform finds nothing for names of 32767 characters, this class compares them like any other.
// Names, values and lines are views into the text the object holds (shared by its copies): a script
// of many entries is held once, not once more in a string per name and value.
class IniText {
public:
    struct Key {
        std::string_view name;
        std::string_view value;  // as written: trimmed, quotes kept
        int line = 0;            // 1-based line of the file
    };
    struct Line {
        std::string_view text;  // trimmed
        int line = 0;
    };
    struct Section {
        std::string_view name;
        std::string_view header;  // the trimmed header line, "" for the part before the first header
        int line = 0;             // the header's line; 0 for the part before the first header
        std::vector<Key> keys;    // the lines with '=', in file order, repeats included
        std::vector<Line> other;  // the non-blank lines without '=' (no key: lookups never see them)

        // The first key of that name (compared as the profile functions do), or null.
        const Key* Find(std::string_view name) const;
    };

    IniText() = default;
    // Parses the bytes of a whole file.
    explicit IniText(const std::string& bytes);

    // Every section in file order; the first is the part before the first header (name "").
    const std::vector<Section>& Sections() const { return m_sections; }
    // The first section of that name, or null.
    const Section* FindSection(std::string_view name) const;

    // GetPrivateProfileStringW with a buffer of nBufferSize UTF-16 units: the value (one pair of
    // matching quotes dropped) or else strDefault (trailing spaces dropped, then the quotes), cut to
    // nBufferSize - 1 units (a character beyond U+FFFF takes two and is never split). Where quotes
    // are dropped and the text does not fit, one more character goes, as on the platform.
    std::string GetString(std::string_view strSection, std::string_view strKey, std::string_view strDefault,
                          size_t nBufferSize = 512) const;
    // GetPrivateProfileIntW: nDefault for a missing or empty value, else the number at the start of
    // the value's first 29 characters: blanks (here also 0x1C..0x1F), a sign, decimal digits or "0x" and hex digits (a
    // capital X is no hex mark), counted modulo 2^32; 0 when no digit follows.
    int GetInt(std::string_view strSection, std::string_view strKey, int nDefault) const;
    // The names of the listing call GetPrivateProfileSectionNamesW: every header but the empty ones,
    // in file order, repeats included.
    std::vector<std::string> SectionNames() const;
    // The key names the listing call GetPrivateProfileStringW(section, NULL, ...) returns for the
    // first section of that name, in file order, repeats included, none starting with ';'. The list
    // ends where the platform's list of NUL-terminated names appears to end: before an empty name.
    std::vector<std::string> KeyNames(std::string_view strSection) const;

private:
    std::shared_ptr<const std::string> m_text;
    std::vector<Section> m_sections;
    // The first section of each name: a script of many entries has as many sections, and each
    // lookup must not walk them all.
    std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> m_firstSection;
};

// A name in the form that compares as the profile functions compare names: ASCII letters lowered.
std::string IniNameKey(const std::string& name);

