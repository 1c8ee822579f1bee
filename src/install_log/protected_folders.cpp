// Recognising the system's and the user's shared folders.
#include "protected_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "framework/folder_path.h"
#include "script/folders.h"

namespace {

bool IsRoot(const CString& strComparable)
{
    const std::string& text = strComparable.str();
    if (text.compare(0, 2, "\\\\") == 0)
        return FolderDepth(strComparable) <= 4;  // "\\server\share\"
    return FolderDepth(strComparable) <= 1;      // "c:\" or "\"
}

}  // namespace

CProtectedFolders::CProtectedFolders()
{
    const CString folders[] = {
        GetWindowsFolder(),
        GetSystemFolder(),
        GetFixedFolder(),
        GetUserFolder(kUserFolderValue4),
        GetUserFolder(kUserFolderValue5),
        GetUserFolder(kUserFolderValue6),
        // Where per-machine products put their shortcuts, and per-user ones their logs and
        // uninstaller (the user's Programs folder goes when empty, as Program Files' folders do).
        GetShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY),
        GetShellFolder(CSIDL_COMMON_STARTMENU),
        GetShellFolder(CSIDL_COMMON_PROGRAMS),
        GetLocalAppDataFolder(),
        GetUserSetupFolder(),
    };
    for (const CString& strFolder : folders)
        m_folders.push_back(ComparablePath(strFolder));
}

bool CProtectedFolders::IsProtected(const CString& strFolder) const
{
    CString strComparable = ComparablePath(strFolder);
    if (IsRoot(strComparable))
        return true;
    for (const CString& strProtected : m_folders) {
        if (strComparable == strProtected)
            return true;
    }
    return false;
}
