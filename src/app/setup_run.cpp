// The setup program's run: switches, run log, silent or interactive installation, exit code.
#include "setup_run.h"

#include "app_literals.h"
#include "backdrop_wnd.h"
#include "exit_codes.h"
#include "run_exit_code.h"
#include "setup_dlg.h"
#include "setup_language.h"
#include "engine/installer.h"
#include "framework/fatal_error.h"
#include "framework/message_box.h"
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
    CBackdropWnd backdrop(Text(IDS_SETUP_NAME));
    CWinApp* pApp = AfxGetApp();
    if (pApp)
        pApp->m_pMainWnd = &backdrop;
    int nExitCode = kExitFailure;
    {
        CSetupDlg dlg(strArchive, &backdrop);
        dlg.SetDestFolder(options.strDestFolder);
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

int RunSilently(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    CInstaller installer;
    installer.SetSilent(true);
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
    if (installer.Install(strArchive, options.strDestFolder))
        return kExitInstalled;
    return FailedInstallExitCode(installer);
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
    if (!options.strRunLog.IsEmpty() && !runLog.Open(options.strRunLog)) {
        if (!options.bSilent) {
            CString strText;
            const CString strReason = runLog.IsLinked() ? Text(IDS_RUN_LOG_LINKED) : SystemErrorText(runLog.GetError());
            strText.Format(Text(IDS_RUN_LOG_NOT_CREATED), options.strRunLog.c_str(), strReason.c_str());
            AfxMessageBox(strText, MB_ICONEXCLAMATION);
        }
        return kExitFailure;
    }
    runLog.Write(options.bSilent ? "Silent installation" : "Installation");
    g_pFatalRunLog = &runLog;
    g_bFatalSilent = options.bSilent;
    AfxSetFatalErrorHandling(ReportFatalError, kExitFailure);
    int nExitCode = options.bSilent ? RunSilently(strArchive, options, &runLog)
                                    : RunInteractively(strArchive, options, &runLog);
    AfxSetFatalErrorHandling(nullptr, kExitFailure);
    g_pFatalRunLog = nullptr;
    WriteExitCode(runLog, nExitCode);
    return nExitCode;
}
