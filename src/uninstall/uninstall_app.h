// CUninstallApp: uninst.exe's application object; its start-up is the whole program.
#pragma once

#include "framework/win_app.h"
#include "install_log/install_log.h"

class CUninstallApp : public CWinApp {
public:
    CUninstallApp() : CWinApp(nullptr) {}
    ~CUninstallApp() override = default;

    // Reads the log named on the command line, asks, removes, reports (with /S: only removes);
    // the exit code
    // (exit_codes.h) is kept for ExitInstance. Returns FALSE so that no message loop runs.
    BOOL InitInstance() override;
    // The exit code of the sequence.
    int ExitInstance() override { return m_nExitCode; }

private:
    // The whole sequence for the arguments without /S; returns its exit code.
    int Uninstall(const CString& strArguments);
    // A message box; in a silent removal none, and the answer is Yes (or OK).
    int ShowMessage(const CString& strText, UINT nType);
    // Tells why nothing is removed (nothing in a silent removal); the refusal's exit code.
    int Refuse(UINT nReasonId, const CString& strPath, UINT nHintId);
    // A per-machine product's log (in the Windows folder) seen without administrator rights: the
    // removal is handed to an elevated copy of the uninstaller, started through the consent, whose
    // exit code it returns (a declined consent: declined, 2).
    int UninstallElevated(const CString& strLogPath);
    // Files of the removal that other programs hold, settled before anything is deleted as the
    // setup program settles them before it replaces files: the dialog, or /CLOSEAPPLICATIONS.
    // False for Cancel, or a silent removal without the switch.
    bool SettleHeldFiles(const CInstallLog& log, const CInstallLog* pInterrupted);

    int m_nExitCode = 0;
    // /ELEVATED: started by the uninstaller itself, elevated, for a per-machine product; it
    // never starts another.
    bool m_bRelaunched = false;
    // /S: no confirmation, no progress dialog, no summary, no message at all.
    bool m_bSilent = false;
    // /CLOSEAPPLICATIONS: a silent removal closes the applications that hold its files.
    bool m_bCloseApplications = false;
};
