// CRegKey: an open registry key, closed when the object goes.
#pragma once

#include <windows.h>
#include "cstring.h"

class CRegKey {
public:
    CRegKey() = default;
    ~CRegKey();
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    // Creates (or opens) hRoot\strSubKey for writing; the system's error code, ERROR_SUCCESS when open.
    LONG Create(HKEY hRoot, const CString& strSubKey);
    // Opens hRoot\strSubKey for reading; the system's error code, ERROR_SUCCESS when open.
    LONG Open(HKEY hRoot, const CString& strSubKey);
    // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded); empty when there is none. A value
    // that grows between asking for its size and reading it is read again at its new size.
    CString GetString(const char* pszName) const;
    LONG SetString(const char* pszName, const CString& strValue);
    LONG SetDword(const char* pszName, DWORD dwValue);
    HKEY Get() const { return m_hKey; }

private:
    void Close();

    HKEY m_hKey = nullptr;
};
