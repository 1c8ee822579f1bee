// What the in-process install runs leave: their work folders, logs and the shared uninstaller.
#pragma once

#include <string>
#include <vector>
#include "support/scratch_folder.h"
#include "support/setup_program.h"

// The names of the work folders (onesetup-...) where the install run makes them.
std::vector<std::string> WorkFolders();

// Takes the Windows folder's shared uninstaller away for the test and restores it after, and
// removes the logs a run added there; or the same in another folder where runs keep them (the
// user's setup folder of per-user runs).
class WindowsFolderGuard {
public:
    WindowsFolderGuard();
    explicit WindowsFolderGuard(const std::string& folder);
    ~WindowsFolderGuard();
    WindowsFolderGuard(const WindowsFolderGuard&) = delete;
    WindowsFolderGuard& operator=(const WindowsFolderGuard&) = delete;
    // The logs added since the guard was made.
    std::vector<std::string> NewLogs() const;

    const std::string& Folder() const { return m_folder; }

private:
    std::string UninstallerPath() const;
    std::string m_folder;
    std::vector<std::string> m_logsBefore;
    bool m_bHadUninstaller;
    std::string m_uninstaller;
};
