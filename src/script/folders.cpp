// The base folders behind the folder codes, and the program's own path.
#include "folders.h"

#include "framework/file_system_path.h"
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
    CString strFolder;
    HKEY hKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(kUserFoldersKey).c_str(), 0, KEY_QUERY_VALUE, &hKey) ==
        ERROR_SUCCESS) {
        wchar_t buffer[MAX_PATH + 1] = L"";
        DWORD dwSize = MAX_PATH * sizeof(wchar_t);
        DWORD dwType = REG_NONE;
        LONG rc = RegQueryValueExW(hKey, WideFromUtf8(strValueName.str()).c_str(), nullptr, &dwType,
                                   reinterpret_cast<BYTE*>(buffer), &dwSize);
        buffer[MAX_PATH] = L'\0';
        // An expandable string is used as it stands; a value that is not text reads as empty.
        if (rc == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ))
            strFolder = Utf8FromWide(buffer);
        RegCloseKey(hKey);
    }
    return strFolder + kUserFolderSuffix;
}

CString GetModulePath()
{
    return ProgramFilePath();
}
