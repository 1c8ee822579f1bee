// Fixtures of the engine tests: installer access, setup scripts, logs and shortcut files on disk.
#pragma once

#include <string>
#include <vector>
#include "engine/installer.h"
#include "support/scratch_folder.h"

// An installer whose state the tests may look at.
class TestInstaller : public CInstaller {
public:
    using CInstaller::CInstaller;
    using CInstaller::m_installedFiles;
    using CInstaller::m_script;
    using CInstaller::m_strLogPath;
};

// An installer on a setup script, with a scratch folder and the installation log a run would be
// given (a free setupN.log in the Windows folder, deleted with the fixture).
struct ScriptedInstaller {
    // The script holds [Setup] with mainLines (and any sections after them).
    explicit ScriptedInstaller(const std::string& mainLines = "");
    ~ScriptedInstaller();
    ScriptedInstaller(const ScriptedInstaller&) = delete;
    ScriptedInstaller& operator=(const ScriptedInstaller&) = delete;
    // Gives the installer another script made in the same way; the log stays.
    void WriteScript(const std::string& mainLines);

    ScratchFolder scratch;
    TestInstaller installer;
    std::string log;
};

// Every occurrence of each "from" replaced by its "to", in order.
std::string Substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& replacements);

// The lines of an INI file as "Section|key=value", in file order; empty when there is no file.
// Read from the raw bytes on disk, not through the profile functions and their cache.
std::vector<std::string> ReadIniLines(const std::string& path);
// The same, sorted: for comparisons that must not depend on the order of sections.
std::vector<std::string> SortedIniLines(const std::string& path);

// What a shortcut file holds, read back through the shell's own link object.
struct ShortcutContent {
    std::string target;
    std::string arguments;
    std::string description;
};
// Throws std::runtime_error naming the file when it cannot be loaded.
ShortcutContent ReadShortcut(const std::string& path);
