// The base folders behind the folder codes, and the program's own path.
#include "folders.h"

#include <shlobj.h>

#include "framework/file_system_path.h"
#include "framework/reg_key.h"
#include "framework/wide_text.h"

CString WithTrailingBackslash(const CString& strPath)
{
    if (strPath.IsEmpty() || strPath.GetAt(strPath.GetLength() - 1) != '\\')
        return strPath + "\\";
    return strPath;
}

CString GetWindowsFolder()
{
    wchar_t buffer[MAX_PATH] = L"";
    GetWindowsDirectoryW(buffer, MAX_PATH);
    return WithTrailingBackslash(Utf8FromWide(buffer));
}

CString GetSystemFolder()
{
    wchar_t buffer[MAX_PATH] = L"";
    GetSystemDirectoryW(buffer, MAX_PATH);
    return WithTrailingBackslash(Utf8FromWide(buffer));
}

CString GetTempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = L"";
    GetTempPathW(MAX_PATH + 1, buffer);
    return WithTrailingBackslash(Utf8FromWide(buffer));
}

CString GetFixedFolder()
{
    return kFixedFolder;
}

CString GetUserFolder(const CString& strValueName)
{
    // An expandable string is used as it stands; a value that is not text reads as empty.
    CRegKey key;
    CString strFolder;
    if (key.Open(HKEY_CURRENT_USER, kUserFoldersKey) == ERROR_SUCCESS)
        strFolder = key.GetString(strValueName);
    return strFolder + kUserFolderSuffix;
}

CString GetShellFolder(int nCsidl)
{
    // Not created here: the install run makes the folders it needs.
    wchar_t buffer[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, nCsidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        buffer[0] = L'\0';
    return WithTrailingBackslash(Utf8FromWide(buffer));
}

CString GetLocalAppDataFolder()
{
    return GetShellFolder(CSIDL_LOCAL_APPDATA);
}

CString GetUserProgramsFolder()
{
    return GetLocalAppDataFolder() + kUserProgramsFolderName + "\\";
}

CString GetUserSetupFolder()
{
    return GetLocalAppDataFolder() + kUserSetupFolderName + "\\";
}

CString GetModulePath()
{
    return ProgramFilePath();
}
