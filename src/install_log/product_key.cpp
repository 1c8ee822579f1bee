// The product's key: its name, its log record and the reading of that record.
#include "product_key.h"

#include <cstring>
#include <string>
#include "log_format.h"

bool IsUsableProductId(const CString& strId)
{
    // "." and ".." name the key itself and its parent in some readers' eyes: never an id.
    // The log records the key by its path: an id it cannot hold would record another key.
    return !strId.IsEmpty() && strId.GetLength() <= 255 && strId.Find('\\') < 0 && strId != "." && strId != ".." &&
           !FindUnloggableCharacter(strId);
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
