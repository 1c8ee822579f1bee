// uninst.exe: removes what an installation log lists. Its command line is the log's path.
#include "uninstall_app.h"

#include <cstdlib>
#include <cstring>

#include "command_line.h"
#include "exit_codes.h"
#include "framework/message_box.h"
#include "install_log.h"
#include "log_place.h"
#include "removal.h"
#include "removal_progress_dlg.h"
#include "res/resource.h"
#include "uninstall_texts.h"

CUninstallApp theApp;

namespace {

// Every message comes to the front: the uninstaller is started from a shortcut and has no
// window of its own before it.
int ShowMessage(const CString& strText, UINT nType)
{
    return AfxMessageBox(strText, nType | MB_SETFOREGROUND);
}

// Tells why nothing is removed; the refusal's exit code.
int Refuse(UINT nReasonId, const CString& strPath, UINT nHintId)
{
    ShowMessage(RefusalText(nReasonId, strPath, nHintId), MB_OK | MB_ICONEXCLAMATION);
    return kExitRefused;
}

}  // namespace

BOOL CUninstallApp::InitInstance()
{
    // The name captions every message box, an error report's too.
    CString strName;
    strName.LoadString(IDS_UNINSTALL_CAPTION);
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(strName);

    m_nExitCode = Uninstall();
    return FALSE;
}

int CUninstallApp::Uninstall()
{
    CString strLogPath = LogPathFromArguments(m_lpCmdLine);
    if (strLogPath.IsEmpty())
        return Refuse(IDS_NO_LOG_GIVEN, CString(), 0);
    strLogPath = FullPath(strLogPath);
    switch (CheckLogPlace(strLogPath)) {
    case logOutsideWindowsFolder:
        return Refuse(IDS_LOG_OUTSIDE_WINDOWS, strLogPath, 0);
    case logThroughReparsePoint:
        return Refuse(IDS_LOG_REPARSE_POINT, strLogPath, 0);
    case logInWindowsFolder:
        break;
    }

    CInstallLog log;
    switch (log.Read(strLogPath)) {
    case CInstallLog::logMissing:
        return Refuse(IDS_LOG_MISSING, strLogPath, IDS_LOG_MISSING_HINT);
    case CInstallLog::logForeign:
        return Refuse(IDS_LOG_FOREIGN, strLogPath, 0);
    case CInstallLog::logRead:
        break;
    }

    if (ShowMessage(ConfirmationText(log), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return kExitDeclined;

    CRemovalProgressDlg progress;
    progress.Create();
    RemovalReport report = RemoveLoggedItems(log, [&progress](const CString& strPath, int nDone, int nTotal) {
        progress.Step(strPath, nDone, nTotal);
    });
    // Closed before the summary, which then has no owner to wait for.
    progress.DestroyWindow();

    ShowMessage(SummaryText(report), MB_OK | (report.left.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    return report.left.empty() ? kExitRemoved : kExitPartlyRemoved;
}
