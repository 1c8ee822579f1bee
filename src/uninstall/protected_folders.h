// Folders the uninstaller never removes, even when a log lists them and they are empty.
#pragma once

#include <vector>

#include "framework/cstring.h"

// A path in one comparable form: full, lower case, single backslashes, ending in a backslash
// (files too, so that any two paths compare alike).
CString ComparablePath(const CString& strFolder);

// How many folders deep a comparable folder lies ("c:\" is 1, "c:\a\" is 2).
int FolderDepth(const CString& strComparable);

// The folder that holds strPath, with its final backslash; empty at a root.
CString ParentFolder(const CString& strPath);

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
