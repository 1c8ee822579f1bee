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

std::string WindowsFolderItems::Path(const std::string& name)
{
    // The process id keeps test programs apart, the counter the items of one program.
    static unsigned s_nCounter = 0;
    std::string path = GetWindowsFolder().str() + "ostest " + std::to_string(GetCurrentProcessId()) + " " +
                       std::to_string(++s_nCounter) + " " + name;
    m_paths.push_back(path);
    return path;
}
