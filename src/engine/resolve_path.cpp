// CInstaller::ResolvePath: a folder code and a sub-path joined into a folder path.
#include "installer.h"
#include "script/folders.h"

CString CInstaller::ResolvePath(int nFolderCode, const CString& strSubPath)
{
    CString strBase;
    switch (nFolderCode) {
    case kFolderWindows: strBase = GetWindowsFolder(); break;
    case kFolderSystem: strBase = GetSystemFolder(); break;
    case kFolderFixed: strBase = GetFixedFolder(); break;
    case kFolderDesktop: strBase = GetUserFolder(kUserFolderValue4); break;
    case kFolderStartMenu: strBase = GetUserFolder(kUserFolderValue5); break;
    case kFolderPrograms:
    case kFolderProgramsToo: strBase = GetUserFolder(kUserFolderValue6); break;
    default: break;
    }
    // Plain concatenation: paths are not normalised.
    return WithTrailingBackslash(strBase + strSubPath);
}
