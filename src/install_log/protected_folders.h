// Folders a removal never removes, the uninstaller's or an update's, even when a log lists them
// and they are empty.
#pragma once

#include <vector>

#include "framework/cstring.h"
#include "framework/folder_path.h"

class CProtectedFolders {
public:
    // Gathers the machine's protected folders: the Windows and system folders, the fixed
    // program folder and the user folders Desktop, Start Menu and Programs.
    CProtectedFolders();

    // True for those folders and for every root (a drive, a share, the current drive's root).
    bool IsProtected(const CString& strFolder) const;

private:
    std::vector<CString> m_folders;
};
