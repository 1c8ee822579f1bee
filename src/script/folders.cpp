// The base folders behind the folder codes, and the program's own path.
#include "folders.h"

CString WithTrailingBackslash(const CString& strPath)
{
    if (strPath.IsEmpty() || strPath.GetAt(strPath.GetLength() - 1) != '\\')
        return strPath + "\\";
    return strPath;
}

CString GetWindowsFolder()
{
    char buffer[MAX_PATH] = "";
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return WithTrailingBackslash(buffer);
}

CString GetSystemFolder()
{
    char buffer[MAX_PATH] = "";
    GetSystemDirectoryA(buffer, MAX_PATH);
    return WithTrailingBackslash(buffer);
}

CString GetTempFolder()
{
    char buffer[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, buffer);
    return WithTrailingBackslash(buffer);
}

CString GetFixedFolder()
{
    return kFixedFolder;
}

CString GetUserFolder(const CString& strValueName)
{
    CString strFolder;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS) {
        char buffer[MAX_PATH + 1] = "";
        DWORD dwSize = MAX_PATH;
        DWORD dwType = REG_NONE;
        LONG rc = RegQueryValueExA(hKey, strValueName, nullptr, &dwType, reinterpret_cast<BYTE*>(buffer), &dwSize);
        buffer[MAX_PATH] = '\0';
        // An expandable string is used as it stands; a value that is not text reads as empty.
        if (rc == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ))
            strFolder = buffer;
        RegCloseKey(hKey);
    }
    return strFolder + kUserFolderSuffix;
}

CString GetModulePath()
{
    char buffer[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    buffer[MAX_PATH] = '\0';
    return buffer;
}
