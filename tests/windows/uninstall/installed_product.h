// A product as an install run leaves it: files, shortcuts and folders on disk, the user folders
// in the registry, and an installation log in the Windows folder that lists them.
#pragma once

#include <string>
#include <vector>

#include "engine/installer.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstaller_run.h"

struct LogLists {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> shortcuts;
    std::vector<std::string> registryKeys = {};  // as a log of older runs: often none
};

// Writes an installation log: one section per list, every path (or registry key) a key with the
// value 1.
void WriteInstallLog(const std::string& path, const LogLists& lists);

// Points the user folders Desktop, Start Menu and Programs at the given folders for the
// object's lifetime.
class UserFolders {
public:
    UserFolders(const std::string& desktop, const std::string& startMenu, const std::string& programs);
    ~UserFolders();
    // Sets the values again: Wine's shell rewrites them when the test process first uses it.
    void Apply() const;
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

private:
    struct Value {
        std::string name;
        std::string wanted;  // without the final backslash, as the registry holds user folders
        std::string saved;
        bool bSaved;
    };
    std::vector<Value> m_values;
};

// "Acme Editor" installed in a scratch folder, its log written by the installation engine
// itself (the log name in the Windows folder, the records, the uninstall shortcut):
//
//   Program Files\Acme Editor\              acme.exe, readme.txt
//                             bin\           tool.dll
//                             bin\plugins\   spell.dll
//   Programs\ (user folder)                  Uninstall Acme Editor.lnk -> uninst.exe <log>
//   Programs\Acme Editor\                    Acme Editor.lnk -> acme.exe
//   Desktop\ (user folder)                   Acme Editor.lnk -> acme.exe
//   Start Menu\ (user folder)                empty
//
// The log lists the destination folder first and bin\ after it: shallowest first. The folder
// bin\plugins\ is not listed, as file entries do not record the sub-folders they create.
class InstalledProduct {
    // First, since the paths below are made from it.
    ScratchFolder m_scratch;

public:
    InstalledProduct();
    ~InstalledProduct();

    // Records one more item in the log, as the installation engine does (kLogKind...).
    void Record(int nKind, const std::string& path);
    // Runs the uninstall shortcut's target with the shortcut's arguments.
    UninstallerRun RunUninstallShortcut(bool bConfirm = true) const;
    // Every recorded item exists, and so does the log.
    bool AllRecordedItemsExist() const;

    std::string destination, desktop, startMenu, programs, shortcutFolder, uninstallShortcut;
    std::string log;
    // What was recorded, by kind.
    LogLists recorded;

private:
    UserFolders m_userFolders;
    CInstaller m_installer;
};
