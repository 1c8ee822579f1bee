// Setup programs written for the in-process tests, and the clean-up of what a run leaves.
#include "run_leftovers.h"

#include <windows.h>
#include <algorithm>
#include "engine/engine_literals.h"
#include "engine/work_folder.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/win32/folder_listing.h"

namespace {

std::string UninstallerPath()
{
    return std::string(GetWindowsFolder().c_str()) + kUninstallFileName;
}

}  // namespace

std::vector<std::string> WorkFolders()
{
    return NamesMatching(std::string(GetWorkFolderParent().c_str()) + kWorkFolderPrefix + "*");
}

WindowsFolderGuard::WindowsFolderGuard()
    : m_logsBefore(NamesMatching(std::string(GetWindowsFolder().c_str()) + "setup*.log")),
      m_bHadUninstaller(FileExists(UninstallerPath()))
{
    if (m_bHadUninstaller)
        m_uninstaller = ReadFileBytes(UninstallerPath());
}

WindowsFolderGuard::~WindowsFolderGuard()
{
    for (const std::string& log : NewLogs())
        DeleteFileA((std::string(GetWindowsFolder().c_str()) + log).c_str());
    if (m_bHadUninstaller)
        WriteFileBytes(UninstallerPath(), m_uninstaller);
    else
        DeleteFileA(UninstallerPath().c_str());
}

std::vector<std::string> WindowsFolderGuard::NewLogs() const
{
    std::vector<std::string> now = NamesMatching(std::string(GetWindowsFolder().c_str()) + "setup*.log"), added;
    std::set_difference(now.begin(), now.end(), m_logsBefore.begin(), m_logsBefore.end(), std::back_inserter(added));
    return added;
}
