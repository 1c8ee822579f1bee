// The product's key: its name, its log record and the reading of that record.
#include "product_key.h"

#include <cstring>
#include <string>
#include "engine_literals.h"
#include "framework/wide_text.h"

CRegKey::~CRegKey()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
}

LONG CRegKey::Create(HKEY hRoot, const CString& strSubKey)
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return RegCreateKeyExW(hRoot, WideFromUtf8(strSubKey.str()).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE, nullptr, &m_hKey, nullptr);
}

LONG CRegKey::Open(HKEY hRoot, const CString& strSubKey)
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return RegOpenKeyExW(hRoot, WideFromUtf8(strSubKey.str()).c_str(), 0, KEY_QUERY_VALUE, &m_hKey);
}

CString CRegKey::GetString(const char* pszName) const
{
    const std::wstring name = WideFromUtf8(pszName);
    DWORD dwType = 0, dwSize = 0;
    if (!m_hKey || RegQueryValueExW(m_hKey, name.c_str(), nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS ||
        (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
        return CString();
    // One more unit than asked for: a value stored without its terminating zero still ends in one.
    std::wstring value(dwSize / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(m_hKey, name.c_str(), nullptr, &dwType, reinterpret_cast<BYTE*>(&value[0]), &dwSize) !=
        ERROR_SUCCESS)
        return CString();
    return Utf8FromWide(value.c_str());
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

bool IsUsableProductId(const CString& strId)
{
    // "." and ".." name the key itself and its parent in some readers' eyes: never an id.
    return !strId.IsEmpty() && strId.GetLength() <= 255 && strId.Find('\\') < 0 && strId != "." && strId != "..";
}

CString ProductSubKey(const CString& strId)
{
    return CString(kUninstallKeyPath) + "\\" + strId;
}

CString ProductKeyRecord(bool bMachine, const CString& strId)
{
    return CString(bMachine ? kRegistryRootMachine : kRegistryRootUser) + "\\" + ProductSubKey(strId);
}

bool ParseProductKeyRecord(const CString& strRecord, HKEY* phRoot, CString* pstrSubKey)
{
    const std::string& record = strRecord.str();
    size_t nRoot = record.find('\\');
    if (nRoot == std::string::npos)
        return false;
    CString strRoot(record.substr(0, nRoot));
    if (strRoot.CompareNoCase(kRegistryRootMachine) == 0)
        *phRoot = HKEY_LOCAL_MACHINE;
    else if (strRoot.CompareNoCase(kRegistryRootUser) == 0)
        *phRoot = HKEY_CURRENT_USER;
    else
        return false;
    // The Uninstall key itself, then exactly one name below it.
    std::string subKey = record.substr(nRoot + 1);
    size_t nPrefix = strlen(kUninstallKeyPath);
    if (subKey.size() <= nPrefix + 1 || subKey[nPrefix] != '\\' ||
        CString(subKey.substr(0, nPrefix)).CompareNoCase(kUninstallKeyPath) != 0)
        return false;
    CString strId(subKey.substr(nPrefix + 1));
    if (!IsUsableProductId(strId))
        return false;
    *pstrSubKey = ProductSubKey(strId);
    return true;
}
