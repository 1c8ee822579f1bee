// The product's key under the system's list of installed programs, and its record in the
// installation log: shared by the setup program, which writes both, and the uninstaller.
#pragma once

#include <windows.h>
#include "framework/cstring.h"

// A key where the product's values are written; closed when the object goes.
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
    // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded); empty when there is none.
    CString GetString(const char* pszName) const;
    LONG SetString(const char* pszName, const CString& strValue);
    LONG SetDword(const char* pszName, DWORD dwValue);
    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// True for an id that names one key: not empty, not "." or "..", no backslash, at most 255
// characters.
bool IsUsableProductId(const CString& strId);

// The product's key below its root: Software\...\Uninstall\ID.
CString ProductSubKey(const CString& strId);

// The log's record of the product's key: HKLM\ or HKCU\, then the sub-key.
CString ProductKeyRecord(bool bMachine, const CString& strId);

// Reads a log record back. True only for a record that names one product key directly under
// the Uninstall key of HKLM or HKCU (letter case aside): whatever else a log lists is never a
// key to touch.
bool ParseProductKeyRecord(const CString& strRecord, HKEY* phRoot, CString* pstrSubKey);
