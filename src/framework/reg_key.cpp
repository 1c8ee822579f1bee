// CRegKey: opening, reading and writing one key through the system's wide functions.
#include "reg_key.h"

#include <string>
#include "wide_text.h"

CRegKey::~CRegKey()
{
    Close();
}

void CRegKey::Close()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

LONG CRegKey::Create(HKEY hRoot, const CString& strSubKey)
{
    Close();
    return RegCreateKeyExW(hRoot, WideFromUtf8(strSubKey.str()).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE, nullptr, &m_hKey, nullptr);
}

LONG CRegKey::Open(HKEY hRoot, const CString& strSubKey)
{
    Close();
    return RegOpenKeyExW(hRoot, WideFromUtf8(strSubKey.str()).c_str(), 0, KEY_QUERY_VALUE, &m_hKey);
}

CString CRegKey::GetString(const char* pszName) const
{
    const std::wstring name = WideFromUtf8(pszName);
    DWORD dwType = 0, dwSize = 0;
    if (!m_hKey || RegQueryValueExW(m_hKey, name.c_str(), nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS)
        return CString();
    for (;;) {
        if (dwType != REG_SZ && dwType != REG_EXPAND_SZ)
            return CString();
        // One more unit than asked for: a value stored without its terminating zero still ends in one.
        std::wstring value(dwSize / sizeof(wchar_t) + 1, L'\0');
        DWORD dwRead = dwSize;
        LONG nError =
            RegQueryValueExW(m_hKey, name.c_str(), nullptr, &dwType, reinterpret_cast<BYTE*>(&value[0]), &dwRead);
        if (nError == ERROR_SUCCESS)
            return Utf8FromWide(value.c_str());
        if (nError != ERROR_MORE_DATA)
            return CString();
        // Another program made the value longer in between: dwRead holds its size now.
        dwSize = dwRead;
    }
}

LONG CRegKey::SetString(const char* pszName, const CString& strValue)
{
    const std::wstring value = WideFromUtf8(strValue.str());
    return RegSetValueExW(m_hKey, WideFromUtf8(pszName).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LONG CRegKey::SetDword(const char* pszName, DWORD dwValue)
{
    return RegSetValueExW(m_hKey, WideFromUtf8(pszName).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                          sizeof dwValue);
}
