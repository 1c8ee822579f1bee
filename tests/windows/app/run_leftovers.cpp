// Setup programs written for the in-process tests, and the clean-up of what a run leaves.
#include "run_leftovers.h"

#include <windows.h>
#include <algorithm>
#include "engine/engine_literals.h"
#include "engine/work_folder.h"
#include "framework/process_token.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/win32/folder_listing.h"

std::vector<std::string> WorkFolders()
{
    return NamesMatching(std::string(GetWorkFolderParent(IsProcessElevated()).c_str()) + kWorkFolderPrefix + "*");
}

WindowsFolderGuard::WindowsFolderGuard() : WindowsFolderGuard(GetWindowsFolder().str()) {}

WindowsFolderGuard::WindowsFolderGuard(const std::string& folder)
    : m_folder(folder),
      m_logsBefore(NamesMatching(folder + "setup*.log")),
      m_bHadUninstaller(FileExists(UninstallerPath()))
{
    // Each test starts without one, as in a fresh prefix: a real (versioned) uninstaller that an
    // earlier test left would be kept in place of the one a test's setup program carries.
    if (m_bHadUninstaller) {
        m_uninstaller = ReadFileBytes(UninstallerPath());
        DeleteFileA(UninstallerPath().c_str());
    }
}

WindowsFolderGuard::~WindowsFolderGuard()
{
    for (const std::string& log : NewLogs())
        DeleteFileA((m_folder + log).c_str());
    if (m_bHadUninstaller)
        WriteFileBytes(UninstallerPath(), m_uninstaller);
    else
        DeleteFileA(UninstallerPath().c_str());
}

std::vector<std::string> WindowsFolderGuard::NewLogs() const
{
    std::vector<std::string> now = NamesMatching(m_folder + "setup*.log"), added;
    std::set_difference(now.begin(), now.end(), m_logsBefore.begin(), m_logsBefore.end(), std::back_inserter(added));
    return added;
}

std::string WindowsFolderGuard::UninstallerPath() const
{
    return m_folder + kUninstallFileName;
}
