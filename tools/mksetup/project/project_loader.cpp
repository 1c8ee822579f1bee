// Reading a project file: checks every value the setup program relies on and expands SourceDir.
#include "project.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include "builder_keys.h"
#include "builder_limits.h"
#include "errors.h"
#include "file_bytes.h"
#include "image/language_texts.h"
#include "ini_document.h"
#include "installed_names.h"
#include "number_text.h"
#include "install_log/log_format.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "source_tree.h"

namespace fs = std::filesystem;

namespace {

// The names the setup program knows, so that projects may write them in any letter case.
const char* const kMainTextKeys[] = {kKeyTitle, kKeyTargetSubPath, kKeyRunProgram, kKeyRunArguments,
                                     kKeyUninstallSubPath, kKeyUninstallName, kKeyLogPath, kKeyChooseFolder,
                                     kKeyProductId, kKeyPublisher, kKeyVersion, kKeyProtectFolders,
                                     kKeyInstallFor};
// Keys whose values must be folder codes.
const char* const kMainFolderKeys[] = {kKeyTargetFolderCode, kKeyUninstallFolderCode};
// Texts that a project may give per language (script_layout.h): Title.de=, Intro.de=, ...
const char* const kMainLocalKeys[] = {kKeyTitle, kKeyLocalIntro, kKeyUninstallName};
// In an entry, only the shortcut's name may be given per language.
const char* const kEntryLocalKeys[] = {kKeyShortcutName};
const char* const kEntryTextKeys[] = {kKeySubPath, kKeyFileName, kKeyShortcutName, kKeyShortcutTarget,
                                      kKeyShortcutArgs};

// Room for nMore elements: exactly what is needed when that is more than half again the room
// there is, else half again as much. One large tree's lists keep no spare room, and many small
// trees still grow them geometrically.
template <typename T>
void ReserveMore(std::vector<T>& items, size_t nMore)
{
    // With room 100 and 100 items, 10 more reserve 150 (half again) and 1000 more reserve exactly
    // 1100.
    size_t nNeeded = items.size() + nMore;
    if (nNeeded > items.capacity())
        items.reserve(std::max(nNeeded, items.capacity() + items.capacity() / 2));
}

// Returns the array's own pointer rather than a copy, so callers can test name == kKeyX by
// identity and store the canonical spelling of a key written in any letter case.
template <size_t N>
const char* FindName(const char* const (&names)[N], const std::string& key)
{
    for (const char* name : names)
        if (EqualsNoCase(key, name))
            return name;
    return nullptr;
}

// Volume1CRC, Volume2CRC, ... in any letter case: sums that the build computes.
bool IsVolumeCrcKey(const std::string& key)
{
    const std::string head = "volume", tail = "crc";
    // The length must exceed that of head and tail together, so a key of just those two words with
    // no digits in between is not matched and falls through to the unknown-key warning;
    // "Volume12CRC" yields the digits "12".
    if (key.size() <= head.size() + tail.size())
        return false;
    std::string digits = key.substr(head.size(), key.size() - head.size() - tail.size());
    return EqualsNoCase(key.substr(0, head.size()), head) && EqualsNoCase(key.substr(key.size() - tail.size()), tail) &&
           digits.find_first_not_of("0123456789") == std::string::npos;
}

// Reads a project in one pass over the parsed INI document: [Setup] first, then the Entry sections
// in number order, checking each name against every name installed before it in m_names; shortcuts
// may only target file entries loaded earlier.
class ProjectLoader {
public:
    ProjectLoader(const std::string& path, std::vector<std::string>* pWarnings, bool bFollowLinks)
        : m_doc(ParseIniFile(path)), m_pWarnings(pWarnings), m_bFollowLinks(bFollowLinks), m_names(pWarnings)
    {
        m_project.path = path;
        // A bare file name has an empty parent, and Resolve then leaves relative sources as
        // written.
        m_baseDir = fs::path(path).parent_path();
    }

    Project Load()
    {
        const IniSection* main = m_doc.Find(kSectionMain);
        if (!main)
            throw InputError(Located(m_doc.path, 0, std::string("no [") + kSectionMain + "] section"));
        // Must run before the entries: it sets the destination and InstallFor state that
        // WarnOfMachineFolder reads, the compressor choice LoadFileEntry reads, and registers the
        // destination and uninstall shortcut names first.
        LoadMain(*main);
        for (const IniSection* section : EntrySections())
            LoadEntry(*section);
        // Checked after all entries, since Run= may name a file from any of them.
        CheckRunTarget(*main);
        // Sections are told apart by address: any section that is neither the one [Setup] found
        // nor a numbered entry is copied unchanged.
        for (const IniSection& section : m_doc.sections)
            if (&section != main && !m_entrySections.count(&section))
                m_project.extraSections.push_back(ScriptSection{section.name, CopyKeys(section)});
        return std::move(m_project);
    }

private:
    [[noreturn]] void Fail(int line, const std::string& message) const
    {
        // Located puts the project path and line in front of the message.
        throw InputError(Located(m_doc.path, line, message));
    }

    void Warn(int line, const std::string& message) const
    {
        if (m_pWarnings)
            m_pWarnings->push_back(Located(m_doc.path, line, message));
    }

    std::string Origin(int line) const { return m_doc.path + ":" + std::to_string(line); }

    // The setup program reads a value without one pair of quotes around it: a warning, since a
    // publisher who wrote them most likely meant to keep them. A value quoted twice keeps one pair.
    void WarnOfDroppedQuotes(const IniValue& v) const
    {
        const std::string read = ValueAsRead(v.value);
        // Example: x="a b" is read as a b, which differs and is not still quoted, so the warning
        // suggests x=""a b""; x=""a"" is read as "a", still quoted, and passes.
        const bool bStillQuoted = read.size() > 1 && read.front() == v.value.front() && read.back() == v.value.back();
        if (read != v.value && !bStillQuoted)
            Warn(v.line, v.key + "=" + v.value + " is read by the setup program as '" + read +
                             "': it drops a pair of quotes around a value; write " + v.key + "=" + v.value.front() +
                             v.value + v.value.back() + " to keep them");
    }

    std::string Resolve(const std::string& relative) const
    {
        fs::path p(relative);
        // Absolute paths are kept; relative ones are taken from the project's folder.
        return (p.is_absolute() || m_baseDir.empty() ? p : m_baseDir / p).string();
    }

    int Integer(const IniValue& v, int nLow, int nHigh) const
    {
        int32_t n = 0;
        // Fail never returns, so n is always set past these checks.
        if (!ParseInt32(v.value, &n))
            Fail(v.line, v.key + " must be a number, not '" + v.value + "'");
        if (n < nLow || n > nHigh)
            Fail(v.line, v.key + "=" + v.value + " is out of range (" + std::to_string(nLow) + " to " +
                             std::to_string(nHigh) + ")");
        return n;
    }

    int FolderCode(const IniValue& v) const { return Integer(v, kFirstFolderCode, kLastFolderCode); }

    void CheckText(const IniValue& v) const
    {
        if (v.value.size() > kMaxScriptText)
            Fail(v.line, v.key + " is longer than " + std::to_string(kMaxScriptText) +
                             " characters; the setup program would cut it");
    }

    // The setup program records the product's key in the installation log as a key of its INI
    // form, and registers no product whose id the log cannot hold.
    void CheckProductId(const IniValue& v) const
    {
        const std::string id = ValueAsRead(v.value);
        // Returns the first character the log cannot hold, or null; the message tells '=' apart
        // from control characters.
        if (const char* p = FindUnloggableCharacter(id.c_str()))
            Fail(v.line, std::string(kKeyProductId) + "=" + v.value + " holds " +
                             (*p == '=' ? std::string("'='") : std::string("a control character")) +
                             ", which the installation log cannot record (it lists the product's key as " +
                             "HKLM\\...\\Uninstall\\<id>=1); the setup program would not register the product");
    }

    // InstallFor= names one of three choices; any other the setup program takes as "machine".
    void CheckInstallFor(const IniValue& v)
    {
        const std::string value = ValueAsRead(v.value);
        if (!EqualsNoCase(value, kInstallForMachine) && !EqualsNoCase(value, kInstallForUser) &&
            !EqualsNoCase(value, kInstallForEither))
            Fail(v.line, std::string(kKeyInstallFor) + "=" + v.value + " is not one of " + kInstallForMachine + ", " +
                             kInstallForUser + ", " + kInstallForEither);
        // True for the user and either choices, the two that allow a per-user run.
        m_bPerUserCapable = !EqualsNoCase(value, kInstallForMachine);
    }

    // A product that may be installed for one user cannot write into the machine's folders: the
    // Windows and system folders, and Program Files outside its destination (which moves to the
    // user's own Programs folder). The setup program refuses such a per-user run at its start.
    void WarnOfMachineFolder(const IniValue& folder, int nFolder, const std::string& subPath) const
    {
        if (!m_bPerUserCapable)
            return;
        // Only a fixed-folder destination can contain the path: with target "App", "App" and
        // "App\bin" are inside, while "Apple" is not, because the prefix compared must end with a
        // backslash.
        const bool bInTarget = m_nTargetFolder == kFolderFixed &&
                               (EqualsNoCase(subPath, m_targetPath) ||
                                EqualsNoCase(subPath.substr(0, m_targetPath.size() + 1), m_targetPath + "\\"));
        const char* place = nFolder == kFolderWindows ? "the Windows folder"
                            : nFolder == kFolderSystem ? "the system folder"
                            : nFolder == kFolderFixed && !bInTarget ? "Program Files outside the destination"
                                                                   : nullptr;
        // Places in any other folder code draw no warning.
        if (place)
            Warn(folder.line, folder.key + "=" + folder.value + " names " + place +
                                  ", a folder of the whole machine: a per-user installation (" + kKeyInstallFor +
                                  "=" + kInstallForUser + " or " + kInstallForEither + ") refuses to start");
    }

    std::vector<ScriptKey> CopyKeys(const IniSection& section) const
    {
        std::vector<ScriptKey> keys;
        for (const IniValue& v : section.values)
            keys.push_back(ScriptKey{v.key, v.value});
        return keys;
    }

    void LoadMain(const IniSection& main)
    {
        // Set only by the destination folder key; checked once the loop is done.
        bool bHasTarget = false;
        const IniValue* intro = nullptr;
        const IniValue* introFile = nullptr;
        const IniValue* languages = nullptr;
        // Intro, IntroFile and Languages are only noted here, because their checks need the whole
        // section: both intros given is an error whatever their order.
        for (const IniValue& v : main.values) {
            if (EqualsNoCase(v.key, kKeyIntro)) {
                intro = &v;
            } else if (EqualsNoCase(v.key, kKeyIntroFile)) {
                introFile = &v;
            } else if (EqualsNoCase(v.key, kKeyUninstaller)) {
                m_project.uninstallerPath = Resolve(v.value);
            } else if (EqualsNoCase(v.key, kKeyVolumeSize)) {
                uint64_t n = 0;
                // ParseByteSize rejects malformed text and overflow; the range is checked
                // separately so the message says which.
                if (!ParseByteSize(v.value, &n))
                    Fail(v.line, "VolumeSize must be a size such as 1440k, 650M or 2G, not '" + v.value + "'");
                if (n < kMinVolumeSize || n > uint64_t(kMaxArchiveBytes))
                    Fail(v.line, "VolumeSize=" + v.value + " is out of range (1k to " + std::to_string(kMaxArchiveBytes) + " bytes)");
                m_project.nVolumeSize = n;
            } else if (EqualsNoCase(v.key, kKeyCompression)) {
                m_project.nCompressionLevel = Integer(v, 0, 9);
            } else if (EqualsNoCase(v.key, kKeyLanguages)) {
                languages = &v;
            } else if (EqualsNoCase(v.key, kKeyCompressor)) {
                if (!EqualsNoCase(v.value, kCompressorLzma) && !EqualsNoCase(v.value, kCompressorDeflate))
                    Fail(v.line, std::string("Compressor must be ") + kCompressorLzma + " or " + kCompressorDeflate +
                                     ", not '" + v.value + "'");
                // A repeated Compressor= key overwrites, so the last one counts; the same holds
                // for the other builder settings.
                m_project.bSolidLzma = EqualsNoCase(v.value, kCompressorLzma);
            } else if (EqualsNoCase(v.key, kKeySolidBlockSize)) {
                uint64_t n = 0;
                if (!ParseByteSize(v.value, &n) || n < kMinSolidBlockSize || n > kMaxSolidBlockSize)
                    Fail(v.line, "SolidBlockSize must be a size from 64k to 256M such as 64M, not '" + v.value + "'");
                m_project.nSolidBlockSize = n;
            } else if (EqualsNoCase(v.key, kKeySolidDictionarySize)) {
                uint64_t n = 0;
                if (!ParseByteSize(v.value, &n) || n < kMinSolidDictionarySize || n > kMaxSolidDictionarySize)
                    Fail(v.line,
                         "SolidDictionarySize must be a size from 64k to 256M such as 16M, not '" + v.value + "'");
                m_project.nSolidDictionarySize = n;
            } else if (EqualsNoCase(v.key, kKeyEntryCount)) {
                Fail(v.line, "Entries is counted by mksetup from the [EntryN] sections; remove it");
            } else if (EqualsNoCase(v.key, kKeyBuildId) || EqualsNoCase(v.key, kKeyLanguagePack) ||
                       IsVolumeCrcKey(v.key)) {
                // Build id, language pack and volume sums are written by the build itself.
                Fail(v.line, v.key + " is computed by mksetup; remove it");
            } else if (const char* name = FindName(kMainFolderKeys, v.key)) {
                FolderCode(v);
                // Identity comparison works because FindName returns the array element, which is
                // the kKey constant itself.
                bHasTarget |= name == kKeyTargetFolderCode;
                m_project.mainKeys.push_back(ScriptKey{name, v.value});
            } else if (const char* name = FindName(kMainTextKeys, v.key)) {
                CheckText(v);
                WarnOfDroppedQuotes(v);
                // Product id and InstallFor get extra checks beyond the length and quote checks
                // all text keys get.
                if (name == kKeyProductId)
                    CheckProductId(v);
                if (name == kKeyInstallFor)
                    CheckInstallFor(v);
                m_project.mainKeys.push_back(ScriptKey{name, v.value});
            } else if (std::string key = LocalKey(kMainLocalKeys, v); !key.empty()) {
                CheckText(v);
                WarnOfDroppedQuotes(v);
                m_project.mainKeys.push_back(ScriptKey{key, v.value});
            } else {
                Warn(v.line, "unknown key " + v.key + " in [" + main.name + "] (the setup program ignores it)");
                // Unknown keys still go into the script unchanged.
                m_project.mainKeys.push_back(ScriptKey{v.key, v.value});
            }
        }
        if (!bHasTarget)
            Fail(main.line, std::string(kKeyTargetFolderCode) + "= is required (the folder code of the destination)");
        if (intro && introFile)
            Fail(introFile->line, "give either Intro or IntroFile, not both");
        // Without Languages=, every language the builder knows is carried.
        m_project.languages = languages ? Languages(*languages) : KnownLanguages();
        if (intro)
            m_project.intro = intro->value;
        if (introFile)
            m_project.intro = IntroFromFile(*introFile);
        // Runs after the loop, so InstallFor= affects the warnings whether it appears before or
        // after the folder keys.
        CheckMainPlaces(main);
    }

    // The destination folder and the uninstall shortcut, which the setup program makes before
    // the entries.
    void CheckMainPlaces(const IniSection& main)
    {
        const IniValue* targetFolder = main.Find(kKeyTargetFolderCode);
        const IniValue* targetPath = main.Find(kKeyTargetSubPath);
        // Reached only after LoadMain failed on a missing destination folder key, so targetFolder
        // is taken as present.
        m_nTargetFolder = FolderCode(*targetFolder);
        m_targetPath = targetPath ? ValueAsRead(targetPath->value) : "";
        // A fixed-folder destination moves to the user's own Programs folder on a per-user run, so
        // only other folder codes are checked here.
        if (m_nTargetFolder != kFolderFixed)
            WarnOfMachineFolder(*targetFolder, m_nTargetFolder, m_targetPath);
        // The origin line is the sub-path's when one is given, else the folder code's.
        m_names.AddFolder(InstallPlace{FolderCode(*targetFolder), targetPath ? ValueAsRead(targetPath->value) : "",
                                       Origin((targetPath ? targetPath : targetFolder)->line)});

        const IniValue* folder = main.Find(kKeyUninstallFolderCode);
        const IniValue* path = main.Find(kKeyUninstallSubPath);
        const IniValue* name = main.Find(kKeyUninstallName);
        // For messages, the most specific of the uninstall keys present: name, then path, then
        // folder.
        const IniValue* last = name ? name : path ? path : folder;
        // Without its folder key the uninstall shortcut goes under kFolderProgramsToo.
        InstallPlace place{folder ? FolderCode(*folder) : kFolderProgramsToo, path ? ValueAsRead(path->value) : "",
                           Origin(last ? last->line : main.line)};
        if (folder)
            WarnOfMachineFolder(*folder, place.nFolderCode, place.subPath);
        // The setup program takes the name's file title: no folders, nothing from the last dot on.
        const std::string given = name ? ValueAsRead(name->value) : kDefaultUninstallName;
        // rfind gives npos without a backslash, and npos + 1 wraps to 0, keeping the whole name;
        // likewise substr(0, npos) at 555 keeps all when there is no dot. "Remove v1.2" gives the
        // title "Remove v1".
        std::string title = given.substr(given.rfind('\\') + 1);
        title = title.substr(0, title.rfind('.'));
        const std::string link = title + kShortcutExtension;
        // No warning when the name already is its title plus the shortcut extension, in any letter
        // case.
        if (name && given != title && !EqualsNoCase(given, link))
            Warn(name->line, "UninstallName=" + given + " makes the shortcut '" + link +
                                 "': the setup program drops folders and what follows the last dot" +
                                 (given.find('\\') == std::string::npos
                                      ? "; write UninstallName=" + given + kShortcutExtension + " to keep it all"
                                      : std::string()));
        // The folder is registered for its own sake before the shortcut inside it, so the
        // shortcut's name is checked against what is there.
        m_names.AddFolder(place);
        m_names.AddShortcut(place, link);
    }

    // Run= names an installed file by its name alone, as shortcuts do: it must name one.
    void CheckRunTarget(const IniSection& main) const
    {
        const IniValue* run = main.Find(kKeyRunProgram);
        if (!run)
            return;
        const std::string name = ValueAsRead(run->value);
        const std::vector<std::string> files = FilesNamed(name);
        // Only more than one match fails here; a Run= naming no file entry is not checked.
        if (files.size() > 1)
            Fail(run->line, "Run=" + name + " is installed by more than one file entry: " + Joined(files) +
                                "; the setup program would start the last, and Run= names a file only by its name");
    }

    // The file entries so far whose File= is exactly name (as the setup program finds shortcut
    // and Run targets), each as "[3]\App\name (project.ini:12)". Found in the entries themselves:
    // kept apart, the places of a tree of many files would take as much memory again.
    std::vector<std::string> FilesNamed(const std::string& name) const
    {
        std::vector<std::string> described;
        // Scans every entry on each call, so the cost grows with the entries loaded so far.
        for (const ScriptEntry& entry : m_project.entries) {
            if (entry.nFile < 0)
                continue;
            const std::string *folder = nullptr, *subPath = nullptr, *fileName = nullptr;
            // The pointers point into the entry itself (its keys, shared tree keys, or its own
            // subPath and fileName), so they stay valid after each visit returns.
            entry.ForEachKey([&](const std::string& key, const std::string& value) {
                // Exact comparison suffices: the loader stores these keys under their canonical
                // names.
                if (key == kKeyFolderCode)
                    folder = &value;
                else if (key == kKeySubPath)
                    subPath = &value;
                else if (key == kKeyFileName)
                    fileName = &value;
            });
            if (!fileName || ValueAsRead(*fileName) != name)
                continue;
            int32_t nFolder = 0;
            // The folder code was already checked in LoadEntry; on a parse failure nFolder stays
            // 0.
            if (folder)
                ParseInt32(*folder, &nFolder);
            // The file's recorded line is that of its Source= or SourceDir= key.
            const std::string origin = Origin(m_project.files[entry.nFile].nLine);
            described.push_back(
                DescribePlace(InstallPlace{nFolder, subPath ? ValueAsRead(*subPath) : "", origin}, name) + " (" +
                origin + ")");
        }
        return described;
    }

    static std::string Joined(const std::vector<std::string>& items)
    {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : ", ") + item;
        return text;
    }

    // Key.<tag> of one of names (Title.de, Shortcut.pt-BR) as the script writes it, the language
    // recorded among the project's text languages; empty for any other key. A tag of no language
    // the setup program speaks fails.
    template <size_t N>
    std::string LocalKey(const char* const (&names)[N], const IniValue& v)
    {
        // The last separator splits base and tag: "Title.pt-BR" gives base Title and tag pt-BR.
        const size_t nDot = v.key.rfind(kLocalKeySeparator);
        const char* name = nDot == std::string::npos ? nullptr : FindName(names, v.key.substr(0, nDot));
        if (!name)
            return std::string();
        const std::string wanted = v.key.substr(nDot + 1);
        std::vector<std::string> known = KnownLanguages();
        // English is added so Title.en= is accepted, though Languages= never lists it.
        known.insert(known.begin(), "en");
        auto it = std::find_if(known.begin(), known.end(), [&](const std::string& tag) { return EqualsNoCase(tag, wanted); });
        if (it == known.end())
            Fail(v.line, v.key + ": '" + wanted + "' is no language the setup program speaks; it speaks " + Joined(known));
        auto& languages = m_project.textLanguages;
        // Recorded once each, in first-appearance order, with the tag spelled as in the known
        // list.
        if (std::find(languages.begin(), languages.end(), *it) == languages.end())
            languages.push_back(*it);
        // The key is rebuilt from the canonical base name and tag, whatever letter case the
        // project used.
        return std::string(name) + kLocalKeySeparator + *it;
    }

    // Languages=de fr pt-BR (blanks or commas between them, letter case aside): the languages the
    // setup program speaks besides English, which it always speaks (en may be named too).
    std::vector<std::string> Languages(const IniValue& v) const
    {
        const std::vector<std::string> known = KnownLanguages();
        std::vector<std::string> tags;
        std::string word;
        // The extra step past the end acts as a trailing separator, so the last word is handled:
        // "de, fr" gives de and fr.
        for (size_t i = 0; i <= v.value.size(); ++i) {
            const char c = i < v.value.size() ? v.value[i] : ' ';
            if (c != ' ' && c != '\t' && c != ',') {
                word += c;
                continue;
            }
            if (word.empty())
                continue;
            auto it = std::find_if(known.begin(), known.end(), [&](const std::string& tag) { return EqualsNoCase(tag, word); });
            // Duplicates are dropped; en is accepted but not added, since English is spoken
            // anyway.
            if (it != known.end() && std::find(tags.begin(), tags.end(), *it) == tags.end())
                tags.push_back(*it);
            else if (it == known.end() && !EqualsNoCase(word, "en"))
                Fail(v.line, "Languages names '" + word + "', which the setup program does not speak; it speaks en, " +
                                 Joined(known));
            word.clear();
        }
        return tags;
    }

    // The lines of the file joined by the intro's line-break characters.
    std::string IntroFromFile(const IniValue& v) const
    {
        std::string text;
        try {
            // Read errors are rethrown with the IntroFile line.
            text = ReadWholeFile(Resolve(v.value));
        } catch (const InputError& e) {
            Fail(v.line, e.what());
        }
        // Dropping CR makes CRLF and LF files alike, and dropping final newlines leaves no break
        // at the end: "Hi\r\nYou\r\n" becomes Hi, a break, You.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::string intro;
        for (char c : text) {
            if (c == '\n')
                intro += kIntroLineBreak;
            else
                intro += c;
        }
        return intro;
    }

    // Sections named Entry<number>, by number.
    std::vector<const IniSection*> EntrySections()
    {
        std::map<long long, const IniSection*> byNumber;
        const size_t prefix = std::string(kEntrySectionPrefix).size();
        for (const IniSection& s : m_doc.sections) {
            // The prefix matches in any letter case; a section named only the prefix is skipped.
            if (s.name.size() <= prefix || !EqualsNoCase(s.name.substr(0, prefix), kEntrySectionPrefix))
                continue;
            std::string digits = s.name.substr(prefix);
            // At most nine digits keeps stoll in range; names with other characters are not
            // entries and end up among the extra sections.
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            long long n = std::stoll(digits);
            auto [it, bNew] = byNumber.emplace(n, &s);
            // Entry1 and Entry01 both give 1 and fail here as the same entry.
            if (!bNew)
                Fail(s.line, "[" + s.name + "] and [" + it->second->name + "] (line " +
                                 std::to_string(it->second->line) + ") are the same entry");
            m_entrySections.insert(&s);
        }
        std::vector<const IniSection*> ordered;
        // The map orders by number, so Entry10 follows Entry9.
        for (const auto& item : byNumber)
            ordered.push_back(item.second);
        return ordered;
    }

    void LoadEntry(const IniSection& s)
    {
        const IniValue* kind = s.Find(kKeyEntryKind);
        if (!kind)
            Fail(s.line, "[" + s.name + "] needs Kind= (1 file, 2 shortcut, 4 delete)");
        int32_t nKind = 0;
        // Only file, shortcut and delete kinds are accepted.
        if (!ParseInt32(kind->value, &nKind) ||
            (nKind != kEntryKindFile && nKind != kEntryKindShortcut && nKind != kEntryKindDelete))
            Fail(kind->line, "unknown entry kind '" + kind->value + "' (1 file, 2 shortcut, 4 delete)");
        const IniValue* folder = s.Find(kKeyFolderCode);
        if (!folder)
            Fail(s.line, "[" + s.name + "] needs Folder= (a folder code from 0 to 7)");
        const int nFolder = FolderCode(*folder);
        const IniValue* subPath = s.Find(kKeySubPath);
        // Warned from the sub-path as read, before the entry's other keys are looked at.
        WarnOfMachineFolder(*folder, nFolder, subPath ? ValueAsRead(subPath->value) : "");

        // Known keys in a fixed order, then the others as written.
        ScriptEntry entry;
        // Kind and Folder always come first; ScriptEntry::ForEachKey relies on this, putting Path
        // and File after the first two tree keys.
        entry.keys.push_back(ScriptKey{kKeyEntryKind, kind->value});
        entry.keys.push_back(ScriptKey{kKeyFolderCode, folder->value});
        const IniValue* source = nullptr;
        const IniValue* sourceDir = nullptr;
        const IniValue* compress = nullptr;
        std::vector<ScriptKey> rest;
        for (const IniValue& v : s.values) {
            // Skipped by address, since both are already in place.
            if (&v == kind || &v == folder)
                continue;
            bool bFileOnly = true;
            if (EqualsNoCase(v.key, kKeySource))
                source = &v;
            else if (EqualsNoCase(v.key, kKeySourceDir))
                sourceDir = &v;
            else if (EqualsNoCase(v.key, kKeyCompress))
                compress = &v;
            else
                bFileOnly = false;
            // Source, SourceDir and Compress are the builder's own keys: they never reach the
            // script.
            if (bFileOnly) {
                if (nKind != kEntryKindFile)
                    Fail(v.line, v.key + " belongs to file entries (Kind=1) only");
                continue;
            }
            if (EqualsNoCase(v.key, kKeyOffset) || EqualsNoCase(v.key, kKeyContentCrc))
                Fail(v.line, v.key + " is computed by mksetup; remove it");
            if (EqualsNoCase(v.key, kKeyRecordInLog)) {
                // Must be 0 or 1; stored under its canonical name.
                Integer(v, 0, 1);
                rest.push_back(ScriptKey{kKeyRecordInLog, v.value});
            } else if (const char* name = FindName(kEntryTextKeys, v.key)) {
                CheckText(v);
                WarnOfDroppedQuotes(v);
                rest.push_back(ScriptKey{name, v.value});
            } else if (std::string key = LocalKey(kEntryLocalKeys, v); !key.empty()) {
                CheckText(v);
                WarnOfDroppedQuotes(v);
                // Per-language shortcut names are only checked as names Windows can hold; only the
                // default name is registered at 812.
                if (nKind == kEntryKindShortcut)
                    m_names.CheckDeleted(EntryPlace(s, nFolder, v.line), ValueAsRead(v.value) + kShortcutExtension);
                rest.push_back(ScriptKey{key, v.value});
            } else {
                Warn(v.line, "unknown key " + v.key + " in [" + s.name + "] (the setup program ignores it)");
                rest.push_back(ScriptKey{v.key, v.value});
            }
        }
        if (nKind == kEntryKindFile)
            LoadFileEntry(s, nFolder, entry, rest, source, sourceDir, compress);
        else
            LoadOtherEntry(s, nKind, nFolder, entry, rest);
    }

    // Finds the first key of exactly that name and removes it; absence and an empty value both
    // give an empty string.
    static std::string TakeKey(std::vector<ScriptKey>& keys, const char* name)
    {
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it->key == name) {
                std::string value = it->value;
                keys.erase(it);
                return value;
            }
        return std::string();
    }

    // Where an entry of section s puts its name, for messages the line of the key naming it.
    InstallPlace EntryPlace(const IniSection& s, int nFolder, int line) const
    {
        const IniValue* path = s.Find(kKeySubPath);
        return InstallPlace{nFolder, path ? ValueAsRead(path->value) : "", Origin(line)};
    }

    // Takes entry and rest by value; rest is appended after Kind and Folder.
    void LoadOtherEntry(const IniSection& s, int nKind, int nFolder, ScriptEntry entry, std::vector<ScriptKey> rest)
    {
        if (nKind == kEntryKindShortcut) {
            const IniValue* target = s.Find(kKeyShortcutTarget);
            if (!target || target->value.empty())
                Fail(s.line, "shortcut [" + s.name + "] needs Target= (the File of an earlier file entry)");
            const std::string targetName = ValueAsRead(target->value);
            // Only entries loaded before this one are searched, so a shortcut cannot target a
            // later file entry.
            const std::vector<std::string> files = FilesNamed(targetName);
            if (files.empty())
                Fail(target->line, "shortcut target '" + targetName + "' is not installed by an earlier file entry");
            if (files.size() > 1)
                Fail(target->line, "shortcut target '" + targetName + "' is installed by more than one earlier file entry: " +
                                       Joined(files) + "; Target= names a file only by its name, so it cannot tell them apart");
            const IniValue* name = s.Find(kKeyShortcutName);
            // Without a name the default shortcut name is used, with the shortcut extension added.
            m_names.AddShortcut(EntryPlace(s, nFolder, (name ? name : target)->line),
                                (name ? ValueAsRead(name->value) : std::string(kDefaultShortcutName)) + kShortcutExtension);
        } else {
            const IniValue* file = s.Find(kKeyFileName);
            if (!file || file->value.empty())
                Fail(s.line, "delete entry [" + s.name + "] needs File=");
            // A deleted name is checked but not registered, so it may equal an installed name.
            m_names.CheckDeleted(EntryPlace(s, nFolder, file->line), ValueAsRead(file->value));
        }
        entry.keys.insert(entry.keys.end(), rest.begin(), rest.end());
        m_project.entries.push_back(std::move(entry));
    }

    void LoadFileEntry(const IniSection& s, int nFolder, const ScriptEntry& head, std::vector<ScriptKey> rest,
                       const IniValue* source, const IniValue* sourceDir, const IniValue* compress)
    {
        // True when both or neither are given.
        if (!source == !sourceDir)
            Fail(s.line, "file entry [" + s.name + "] needs exactly one of Source= or SourceDir=");
        // Compression is on unless Compress=0.
        bool bCompress = compress ? Integer(*compress, 0, 1) == 1 : true;
        std::string subPath = TakeKey(rest, kKeySubPath);
        std::string fileName = TakeKey(rest, kKeyFileName);
        if (source) {
            // A name given is installed as the setup program reads it; one taken from the source
            // as it is, and must then be read back the same.
            const IniValue* given = fileName.empty() ? nullptr : s.Find(kKeyFileName);
            std::string name = given ? fileName : fs::path(source->value).filename().string();
            std::string path = Resolve(source->value);
            if (name.empty())
                Fail(source->line, "no file name for " + path);
            // A given name is registered as read; a name taken from the source is registered as is
            // and CheckCarried then demands it reads back unchanged.
            m_names.AddFile(InstallPlace{nFolder, ValueAsRead(subPath), Origin((given ? given : source)->line)},
                            given ? ValueAsRead(name) : name);
            if (!given)
                CheckCarried(source->line, "file name", name);
            CheckScriptLength(source->line, path, subPath, name);
            ScriptEntry entry;
            // Room for Kind, Folder, Path, File and the rest.
            entry.keys.reserve(head.keys.size() + 2 + rest.size());
            entry.keys = head.keys;
            if (!subPath.empty())
                entry.keys.push_back(ScriptKey{kKeySubPath, subPath});
            entry.keys.push_back(ScriptKey{kKeyFileName, name});
            entry.keys.insert(entry.keys.end(), rest.begin(), rest.end());
            AddFile(source->line, path, std::move(entry), bCompress);
            return;
        }
        if (!fileName.empty())
            Fail(s.Find(kKeyFileName)->line, "File= cannot be combined with SourceDir= (each file keeps its name)");
        std::string dir = Resolve(sourceDir->value);
        std::vector<std::string> files;
        try {
            files = ListTreeFiles(dir, m_bFollowLinks);
        } catch (const InputError& e) {
            Fail(sourceDir->line, e.what());
        }
        if (files.empty())
            Warn(sourceDir->line, "SourceDir " + dir + " holds no files");
        // Only for solid LZMA does the list pass through GroupByExtension first; entries follow
        // the list's resulting order.
        if (m_project.bSolidLzma)
            GroupByExtension(files);
        // A tree may hold tens of thousands of files: grown by doubling, the lists would keep up
        // to twice their room, and both copies while they move.
        ReserveMore(m_project.files, files.size());
        // Also leaves room for the entries of the sections still to come.
        ReserveMore(m_project.entries, files.size() + m_doc.sections.size());
        // Kind, Folder and the other keys, shared by every file of the tree; each file keeps only
        // its Path and File.
        auto treeKeys = std::make_shared<std::vector<ScriptKey>>(head.keys);
        treeKeys->insert(treeKeys->end(), rest.begin(), rest.end());
        for (const std::string& relative : files) {
            fs::path rel(relative);
            std::string folder = rel.parent_path().generic_string();
            // Sub-path App and folder bin/x give App\bin\x; a file at the top keeps the entry's
            // sub-path.
            std::string path = folder.empty() ? subPath : ExtendSubPath(subPath, folder);
            std::string name = rel.filename().string();
            // Files at the top use the sub-path as read; deeper ones use the built path, which
            // CheckCarried then requires to read back unchanged.
            m_names.AddFile(InstallPlace{nFolder, folder.empty() ? ValueAsRead(subPath) : path, Origin(sourceDir->line)},
                            name);
            CheckCarried(sourceDir->line, "file name", name);
            if (!folder.empty())
                CheckCarried(sourceDir->line, "Path", path);
            std::string source = (fs::path(dir) / rel).string();
            // Checks the sub-path and the name each against the limit, not their sum.
            CheckScriptLength(sourceDir->line, source, path, name);
            ScriptEntry entry;
            entry.treeKeys = treeKeys;
            entry.subPath = std::move(path);
            entry.fileName = std::move(name);
            AddFile(sourceDir->line, source, std::move(entry), bCompress);
        }
    }

    // A name taken from the source files goes into the script as it is: the setup program must
    // read it back the same (it trims blanks at both ends and drops a pair of quotes around it).
    void CheckCarried(int line, const char* what, const std::string& value) const
    {
        const std::string read = ValueAsRead(value);
        // Any difference fails, since the script would install another name than the one
        // registered.
        if (read != value)
            Fail(line, std::string(what) + " '" + value + "' cannot be carried: the setup program would read it as '" +
                           read + "' (it trims blanks at both ends and drops a pair of quotes around a value)");
    }

    // The setup program reads at most kMaxScriptText characters of a value.
    void CheckScriptLength(int line, const std::string& path, const std::string& subPath,
                           const std::string& name) const
    {
        if (subPath.size() > kMaxScriptText || name.size() > kMaxScriptText)
            Fail(line, "path of " + path + " is longer than " + std::to_string(kMaxScriptText) + " characters");
    }

    // Adds a file entry whose names m_names has taken.
    void AddFile(int line, const std::string& path, ScriptEntry entry, bool bCompress)
    {
        uint64_t size = 0;
        try {
            // The file must exist, be regular and open for reading now; its size is recorded at
            // this moment.
            size = RegularFileSize(path);
            OpenForReading(path);
        } catch (const InputError& e) {
            Fail(line, e.what());
        }
        if (size > uint64_t(kMaxArchiveBytes))
            Fail(line, path + " is " + std::to_string(size) + " bytes; an entry holds at most " +
                           std::to_string(kMaxArchiveBytes));
        // Index of the file about to be appended, linking the entry to it.
        entry.nFile = static_cast<int>(m_project.files.size());
        m_project.files.push_back(SourceFile{path, size, bCompress, line});
        m_project.entries.push_back(std::move(entry));
    }

    IniDocument m_doc;
    std::vector<std::string>* m_pWarnings;
    bool m_bFollowLinks;
    Project m_project;
    fs::path m_baseDir;
    std::set<const IniSection*> m_entrySections;
    // Shares the warnings list, for paths that may be too long on some machines.
    InstalledNames m_names;  // every name installed so far
    // InstallFor= allows a per-user installation; the destination's folder code and sub-path.
    bool m_bPerUserCapable = false;
    // Set by CheckMainPlaces; until then, 0 and empty.
    int m_nTargetFolder = 0;
    std::string m_targetPath;
};

}  // namespace

std::string ExtendSubPath(const std::string& strSubPath, const std::string& relativeFolder)
{
    std::string folder = relativeFolder;
    // Tree folders arrive with forward slashes; the script uses backslashes.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (strSubPath.empty())
        return folder;
    // A sub-path already ending in a backslash gets no second one: "App\" and "bin" give
    // "App\bin".
    if (strSubPath.back() == '\\')
        return strSubPath + folder;
    return strSubPath + "\\" + folder;
}

Project LoadProject(const std::string& path, std::vector<std::string>* pWarnings, bool bFollowLinks)
{
    // A fresh loader for each project; Load is called once on it.
    return ProjectLoader(path, pWarnings, bFollowLinks).Load();
}
