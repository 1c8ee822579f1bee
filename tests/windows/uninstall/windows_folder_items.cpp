// Unique paths in the Windows folder and their removal.
#include "windows_folder_items.h"

#include <windows.h>

#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

WindowsFolderItems::~WindowsFolderItems()
{
    for (const std::string& path : m_paths) {
        if (FolderExists(path))
            RemoveTree(path);
        else
            DeleteFileA(path.c_str());
    }
}

namespace {

// The process id keeps test programs apart, the counter the items of one program.
unsigned NextItemNumber()
{
    static unsigned s_nCounter = 0;
    return ++s_nCounter;
}

}  // namespace

std::string WindowsFolderItems::Path(const std::string& name)
{
    std::string path = GetWindowsFolder().str() + "ostest " + std::to_string(GetCurrentProcessId()) + " " +
                       std::to_string(NextItemNumber()) + " " + name;
    m_paths.push_back(path);
    return path;
}

std::string WindowsFolderItems::LogPath()
{
    // Over a million, so that the name is longer than 8.3 and has a short name of its own.
    unsigned nNumber = 1000000 + GetCurrentProcessId() % 1000 * 1000 + NextItemNumber() % 1000;
    std::string path = GetWindowsFolder().str() + "setup" + std::to_string(nNumber) + ".log";
    m_paths.push_back(path);
    return path;
}
