// The earlier installation of the same product, which an install run replaces: found through the
// product's entry in the list of installed programs and the installation log that entry names.
#pragma once

#include "framework/cstring.h"
#include "install_log/install_log.h"

struct EarlierInstall {
    // The version the entry names (DisplayVersion); empty when it names none.
    CString strVersion;
    // The destination folder the entry names (InstallLocation); empty when it names none.
    CString strLocation;
    // The earlier run's log, read before this run changes anything.
    CInstallLog log;
};

// The log path of an uninstall command as the setup program writes it ("uninst.exe" log): what
// the uninstaller would take from the command line after its own name. Empty when there is none.
CString LogPathFromUninstallString(const CString& strCommand);

// Finds the installation of strProductId under bMachine's root (HKLM, else HKCU: where this run
// registers the product). True only when the product's key names a log (in UninstallString) that
// lies directly in the Windows folder, no link on its way, reads as an installation log and lists
// this very key in its Registry section: any other log is not this product's to take over.
bool FindEarlierInstall(const CString& strProductId, bool bMachine, EarlierInstall* pEarlier);
