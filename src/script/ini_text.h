// IniText: an INI file parsed once into memory, answering lookups as the Windows profile functions do.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

// True when both names are equal, ASCII letters compared without case (as the profile functions do).
bool IniNamesEqual(std::string_view a, std::string_view b);

// A hash of a name that names equal as the profile functions compare them share.
size_t IniNameHash(std::string_view name);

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
// Names, values and lines are views into the text the object holds (shared by its copies). A script
// of many entries is held once and indexed compactly: four bytes per key (where its line starts),
// twelve per section and four per slot of the table that finds sections by name (at most three
// quarters full); names, values and line numbers are read from the text when asked for.
// Sections() builds the full listing.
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
    // One section as Sections() lists it.
    struct Section {
        std::string_view name;
        std::string_view header;  // the trimmed header line, "" for the part before the first header
        int line = 0;             // the header's line; 0 for the part before the first header
        std::vector<Key> keys;    // the lines with '=', in file order, repeats included
        std::vector<Line> other;  // the non-blank lines without '=' (no key: lookups never see them)
    };

    IniText() = default;
    // Parses the bytes of a whole file (kept as they are when they need no decoding: a script
    // moved in is held once, not copied).
    explicit IniText(std::string bytes);

    // Every section in file order, with line numbers; the first is the part before the first
    // header (name ""). Built on each call: for the builder and the tests, not for lookups.
    std::vector<Section> Sections() const;
    // The keys of the first section of that name, in file order (line numbers left 0); none when
    // there is no such section.
    std::vector<Key> SectionKeys(std::string_view name) const;
    // Whether the first section of that name has a key of that name (names trimmed as GetString
    // trims them).
    bool HasKey(std::string_view strSection, std::string_view strKey) const;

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
    // Where a section's name starts in the text and its length (kNoHeader for the part before the
    // first header), and its first key in m_keys; its keys run up to the next section's first. The
    // name is found once, when the text is indexed: every lookup compares names many times.
    struct SectionAt {
        uint32_t nName;
        uint32_t nNameLength;
        uint32_t nFirstKey;
    };
    static constexpr uint32_t kNoHeader = 0xFFFFFFFF;

    std::string_view LineAt(uint32_t nStart) const;
    std::string_view SectionName(size_t nSection) const;
    // The first section of that name (an index into m_sections), or m_sections.size().
    size_t FindSection(std::string_view name) const;
    // The value of the first key of that name in the section, or null.
    bool FindValue(size_t nSection, std::string_view name, std::string_view* pValue) const;

    std::shared_ptr<const std::string> m_text;
    std::vector<SectionAt> m_sections;
    // Where each key's trimmed line starts, all sections' keys in file order.
    std::vector<uint32_t> m_keys;
    // The first section of each name (compared as the profile functions compare names) by the
    // name's hash, kNoHeader in free slots: a script of many entries has as many sections, and
    // each lookup must not walk or search them all.
    std::vector<uint32_t> m_byName;
};

// A name in the form that compares as the profile functions compare names: ASCII letters lowered.
std::string IniNameKey(const std::string& name);

