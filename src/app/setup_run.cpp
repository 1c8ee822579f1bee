// The setup program's run: switches, run log, silent or interactive installation, exit code.
#include "setup_run.h"

#include "app_literals.h"
#include "backdrop_wnd.h"
#include "elevated_run.h"
#include "exit_codes.h"
#include "run_exit_code.h"
#include "setup_dlg.h"
#include "check_run.h"
#include "setup_language.h"
#include "engine/installer.h"
#include "framework/fatal_error.h"
#include "framework/message_box.h"
#include "framework/process_token.h"
#include "framework/system_error_text.h"
#include "framework/win_app.h"
#include "res/resource.h"

namespace {

CString Text(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// What a fatal error (fatal_error.h) is told to: the run log of the run, and the user unless the
// run is silent.
CRunLog* g_pFatalRunLog = nullptr;
bool g_bFatalSilent = false;

void WriteExitCode(CRunLog& runLog, int nExitCode)
{
    CString strEnd;
    strEnd.Format("Exit code: %d", nExitCode);
    runLog.Write(strEnd);
}

// The run ends as one that failed: said why, and with the exit code of any failure.
void ReportFatalError(const char* pszText)
{
    if (!g_bFatalSilent)
        AfxMessageBox(pszText, MB_OK | MB_ICONERROR);
    if (g_pFatalRunLog) {
        g_pFatalRunLog->Write(CString("Failed: ") + pszText);
        WriteExitCode(*g_pFatalRunLog, kExitFailure);
    }
}

// The usage, after the reason when the command line was bad; nothing at all in a silent run.
void ShowUsage(const SetupOptions& options)
{
    if (options.bSilent)
        return;
    CString strText = Text(IDS_USAGE);
    if (!options.strBadArgument.IsEmpty()) {
        CString strReason;
        strReason.Format(Text(IDS_BAD_COMMAND_LINE), options.strBadArgument.c_str());
        strText = strReason + "\n\n" + strText;
    }
    AfxMessageBox(strText, options.strBadArgument.IsEmpty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

int RunInteractively(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    // The process a setup program started elevated installs without a dialog of its own: its
    // first process showed the main dialog and shows the backdrop while it waits.
    if (options.bRelaunched)
        return RunWithoutMainDialog(strArchive, options, pRunLog);
    CBackdropWnd backdrop(Text(IDS_SETUP_NAME));
    CWinApp* pApp = AfxGetApp();
    if (pApp)
        pApp->m_pMainWnd = &backdrop;
    int nExitCode = kExitFailure;
    {
        CSetupDlg dlg(strArchive, &backdrop);
        dlg.SetDestFolder(options.strDestFolder);
        dlg.SetOptions(options);
        dlg.SetRunLog(pRunLog);
        dlg.SetArchiveIsRunningImage(options.bArchiveIsRunningImage);
        dlg.DoModal();
        nExitCode = dlg.GetExitCode();
    }
    // The backdrop goes with this frame; nothing may reach it through the main window after.
    if (pApp)
        pApp->m_pMainWnd = nullptr;
    return nExitCode;
}

}  // namespace

int RunWithoutMainDialog(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    CInstaller installer;
    installer.SetSilent(options.bSilent);
    installer.SetCloseApplications(options.bCloseApplications);
    installer.SetRunLog(pRunLog);
    installer.SetArchiveIsRunningImage(options.bArchiveIsRunningImage);
    SetupSummary summary;
    if (!installer.LoadScript(strArchive, &summary)) {
        // A file error is in the run log already.
        if (!installer.GetFileError().IsEmpty())
            return kExitFailure;
        installer.Note("Failed: " + strArchive + ": " + Text(IDS_SCRIPT_UNUSABLE));
        return kExitDamagedSetup;
    }
    installer.Note("Product: " + summary.strTitle);
    ScopeDecision decision = DecideScope(summary.allowedScopes, options.scopeRequest, summary.installedScope,
                                         IsProcessElevated());
    if (!decision.bAllowed) {
        installer.Note("Failed: " + ScopeNotAllowedText(options.scopeRequest));
        if (!options.bSilent)
            AfxMessageBox(ScopeNotAllowedText(options.scopeRequest), MB_ICONEXCLAMATION);
        return kExitBadCommandLine;
    }
    installer.SetScope(decision.scope);
    installer.Note(decision.scope == InstallScope::machine ? "For all users" : "For the current user");
    if (NeedsElevatedRun(decision.scope, IsProcessElevated(), options.bRelaunched)) {
        DWORD dwStartError = ERROR_SUCCESS;
        return RunSetupElevated(strArchive, options, options.strDestFolder, nullptr, pRunLog, &dwStartError);
    }
    // The first process starts the program, with the user's own rights.
    installer.SetStartsProgram(!options.bRelaunched);
    if (installer.Install(strArchive, options.strDestFolder))
        return installer.IsRestartNeeded() ? kExitRestartNeeded : kExitInstalled;
    // Without the main dialog, the elevated process tells the end as the dialog would.
    if (!options.bSilent) {
        if (!installer.GetFileError().IsEmpty())
            AfxMessageBox(installer.GetFileError(), MB_OK | MB_ICONERROR);
        else if (installer.GetFailure() != RunFailure::wrongScope && installer.GetFailure() != RunFailure::filesInUse)
            AfxMessageBox(IDS_INSTALL_INCOMPLETE);
    }
    return FailedInstallExitCode(installer);
}

int RunSilently(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    SetupOptions silent = options;
    silent.bSilent = true;
    return RunWithoutMainDialog(strArchive, silent, pRunLog);
}

CString ScopeNotAllowedText(ScopeRequest request)
{
    CString strText;
    strText.Format(Text(IDS_SCOPE_NOT_ALLOWED), request == ScopeRequest::allUsers ? "/ALLUSERS" : "/CURRENTUSER");
    return strText;
}

int RunSetupProgram(const CString& strArchive, const SetupOptions& options)
{
    ChooseSetupLanguage(strArchive, options.strLanguage);
    if (!options.strBadArgument.IsEmpty()) {
        ShowUsage(options);
        return kExitBadCommandLine;
    }
    if (options.bHelp) {
        ShowUsage(options);
        return kExitInstalled;
    }
    CRunLog runLog;
    if (!options.strRunLog.IsEmpty() && !runLog.Open(options.strRunLog, options.bRelaunched)) {
        if (!options.bSilent) {
            CString strText;
            const CString strReason = runLog.IsLinked() ? Text(IDS_RUN_LOG_LINKED) : SystemErrorText(runLog.GetError());
            strText.Format(Text(IDS_RUN_LOG_NOT_CREATED), options.strRunLog.c_str(), strReason.c_str());
            AfxMessageBox(strText, MB_ICONEXCLAMATION);
        }
        return kExitFailure;
    }
    runLog.Write(options.bRepair       ? "Repair"
                 : options.bVerify     ? "Verification"
                 : options.bRelaunched ? "Installation for all users, elevated"
                 : options.bSilent     ? "Silent installation"
                                       : "Installation");
    g_pFatalRunLog = &runLog;
    g_bFatalSilent = options.bSilent;
    AfxSetFatalErrorHandling(ReportFatalError, kExitFailure);
    int nExitCode = options.bVerify || options.bRepair ? RunCheck(strArchive, options, &runLog)
                    : options.bSilent                  ? RunWithoutMainDialog(strArchive, options, &runLog)
                                                       : RunInteractively(strArchive, options, &runLog);
    AfxSetFatalErrorHandling(nullptr, kExitFailure);
    g_pFatalRunLog = nullptr;
    WriteExitCode(runLog, nExitCode);
    return nExitCode;
}
