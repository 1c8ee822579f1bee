// The base folders behind the folder codes, and the program's own path.
#include "folders.h"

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

CString GetModulePath()
{
    return ProgramFilePath();
}
