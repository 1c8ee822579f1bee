// CInstaller::ResolvePath: a folder code and a sub-path joined into a folder path.
#include "installer.h"

#include <shlobj.h>
#include "script/folders.h"

CString CInstaller::ResolvePath(int nFolderCode, const CString& strSubPath)
{
    // A product installed for all users puts what would go into the user folders where every
    // user finds it: the all-users Desktop, Start Menu and Programs.
    const bool bCommon = m_bScopeSet && m_scope == InstallScope::machine;
    CString strBase;
    switch (nFolderCode) {
    case kFolderWindows: strBase = GetWindowsFolder(); break;
    case kFolderSystem: strBase = GetSystemFolder(); break;
    case kFolderFixed: strBase = GetFixedFolder(); break;
    case kFolderDesktop:
        strBase = bCommon ? GetShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) : GetUserFolder(kUserFolderValue4);
        break;
    case kFolderStartMenu:
        strBase = bCommon ? GetShellFolder(CSIDL_COMMON_STARTMENU) : GetUserFolder(kUserFolderValue5);
        break;
    case kFolderPrograms:
    case kFolderProgramsToo:
        strBase = bCommon ? GetShellFolder(CSIDL_COMMON_PROGRAMS) : GetUserFolder(kUserFolderValue6);
        break;
    default: break;
    }
    // Plain concatenation: paths are not normalised.
    return WithTrailingBackslash(strBase + strSubPath);
}
