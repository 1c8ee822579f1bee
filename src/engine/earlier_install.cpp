// Finding the earlier installation of a product through its key and its log.
#include "earlier_install.h"

#include "engine_literals.h"
#include "framework/reg_key.h"
#include "install_log/log_place.h"
#include "install_log/product_key.h"
#include "install_log/uninstall_command.h"

CString LogPathFromUninstallString(const CString& strCommand)
{
    // The uninstaller's path is quoted (older entries too); an unquoted one ends at a blank.
    int nArguments;
    if (strCommand.Left(1) == "\"") {
        int nQuote = strCommand.Find('"', 1);
        if (nQuote < 0)
            return CString();
        nArguments = nQuote + 1;
    } else {
        nArguments = strCommand.Find(' ');
        if (nArguments < 0)
            return CString();
    }
    return LogPathFromArguments(strCommand.Mid(nArguments));
}

bool FindEarlierInstall(const CString& strProductId, bool bMachine, EarlierInstall* pEarlier)
{
    if (!IsUsableProductId(strProductId))
        return false;
    CRegKey key;
    if (key.Open(bMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, ProductSubKey(strProductId)) != ERROR_SUCCESS)
        return false;
    CString strLog = LogPathFromUninstallString(key.GetString(kValueUninstallString));
    // The removal that follows deletes what the log lists: only a log where the setup program
    // writes them, and which names this product, is taken, as the uninstaller takes one (an
    // elevated run registers in the machine's list, so bMachine is the run's elevation).
    if (strLog.IsEmpty() || CheckLogPlace(FullPath(strLog), bMachine) != logInWindowsFolder ||
        pEarlier->log.Read(FullPath(strLog)) != CInstallLog::logRead)
        return false;
    CString strRecord = ProductKeyRecord(bMachine, strProductId);
    for (const CString& strKey : pEarlier->log.GetRegistryKeys()) {
        if (strKey.CompareNoCase(strRecord) == 0) {
            pEarlier->strVersion = key.GetString(kValueDisplayVersion);
            pEarlier->strLocation = key.GetString(kValueInstallLocation);
            return true;
        }
    }
    return false;
}
