// uninst.exe: removes what an installation log lists. Its command line is the log's path, with
// /S before or after it for a removal without any window.
#include "uninstall_app.h"

#include <cstdlib>
#include <cstring>

#include "exit_codes.h"
#include "framework/elevated_process.h"
#include "framework/fatal_error.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/message_box.h"
#include "framework/process_token.h"
#include "framework/restart_manager.h"
#include "install_log/install_log.h"
#include "install_log/log_place.h"
#include "install_log/run_journal.h"
#include "install_log/uninstall_command.h"
#include "script/folders.h"
#include "removal.h"
#include "removal_progress_dlg.h"
#include "res/resource.h"
#include "ui/files_in_use_prompt.h"
#include "uninstall_language.h"
#include "uninstall_texts.h"

CUninstallApp theApp;

namespace {

// Takes the switch pszSwitch (any letter case) off either end of the arguments; true when it was
// there.
bool TakeSwitch(CString& strArguments, const char* pszSwitch)
{
    CString strTrimmed = LogPathFromArguments(strArguments);
    auto isSwitch = [pszSwitch](const CString& strWord) { return strWord.CompareNoCase(pszSwitch) == 0; };
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    const int nSwitch = static_cast<int>(strlen(pszSwitch));
    int nLength = strTrimmed.GetLength();
    if (nLength == nSwitch && isSwitch(strTrimmed)) {
        strArguments.Empty();
        return true;
    }
    if (nLength > nSwitch && isSwitch(strTrimmed.Left(nSwitch)) && isBlank(strTrimmed.GetAt(nSwitch))) {
        strArguments = strTrimmed.Mid(nSwitch + 1);
        return true;
    }
    if (nLength > nSwitch && isSwitch(strTrimmed.Right(nSwitch)) && isBlank(strTrimmed.GetAt(nLength - nSwitch - 1))) {
        strArguments = strTrimmed.Left(nLength - nSwitch - 1);
        return true;
    }
    return false;
}

constexpr const char kSilentSwitch[] = "/S";
constexpr const char kCloseApplicationsSwitch[] = "/CLOSEAPPLICATIONS";

// The switch the uninstaller puts first when it starts itself elevated.
constexpr const char kRelaunchSwitch[] = "/ELEVATED ";

// Takes kRelaunchSwitch off the start of the arguments; true when it was there.
bool TakeRelaunchSwitch(CString& strArguments)
{
    const int nLength = static_cast<int>(sizeof kRelaunchSwitch - 1);
    if (strArguments.Left(nLength).CompareNoCase(kRelaunchSwitch) != 0)
        return false;
    strArguments = strArguments.Mid(nLength);
    return true;
}

}  // namespace

int CUninstallApp::UninstallElevated(const CString& strLogPath)
{
    CString strArguments = CString(kRelaunchSwitch) + (m_bSilent ? "/S " : "") +
                           (m_bCloseApplications ? "/CLOSEAPPLICATIONS " : "") + strLogPath;
    DWORD dwExitCode = kExitRefused;
    if (RunElevatedAndWait(ProgramFilePath(), strArguments, nullptr, &dwExitCode))
        return static_cast<int>(dwExitCode);
    if (GetLastError() == ERROR_CANCELLED)
        return m_bSilent ? kExitRefused : kExitDeclined;
    return Refuse(IDS_NOT_ELEVATED_REMOVAL, strLogPath, 0);
}

// Every message comes to the front: the uninstaller is started from a shortcut and has no
// window of its own before it. A silent removal shows none and answers Yes.
int CUninstallApp::ShowMessage(const CString& strText, UINT nType)
{
    if (m_bSilent)
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    return AfxMessageBox(strText, nType | MB_SETFOREGROUND);
}

// Tells why nothing is removed; the refusal's exit code.
int CUninstallApp::Refuse(UINT nReasonId, const CString& strPath, UINT nHintId)
{
    ShowMessage(RefusalText(nReasonId, strPath, nHintId), MB_OK | MB_ICONEXCLAMATION);
    return kExitRefused;
}

bool CUninstallApp::SettleHeldFiles(const CInstallLog& log, const CInstallLog* pInterrupted)
{
    auto heldNow = [&log, pInterrupted] {
        std::vector<CString> held;
        AddHeldListedFiles(log, held);
        if (pInterrupted)
            AddHeldListedFiles(*pInterrupted, held);
        return held;
    };
    std::vector<CString> held = heldNow();
    if (held.empty())
        return true;
    // The applications closed are not started again: their files are gone. What is still held
    // after Close is deleted at the next restart, as before (an elevated removal).
    CRestartManager restartManager;
    return SettleFilesInUse(held, {m_bSilent, m_bCloseApplications, restartManager, heldNow, [](const CString&) {}});
}

BOOL CUninstallApp::InitInstance()
{
    ChooseUninstallLanguage();
    // The name captions every message box, an error report's too.
    CString strName;
    strName.LoadString(IDS_UNINSTALL_CAPTION);
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = _strdup(strName);

    CString strArguments = m_lpCmdLine ? m_lpCmdLine : "";
    m_bRelaunched = TakeRelaunchSwitch(strArguments);
    // The switches in any order, each before or after the log's path.
    for (bool bTaken = true; bTaken;) {
        bTaken = false;
        if (!m_bSilent && TakeSwitch(strArguments, kSilentSwitch))
            m_bSilent = bTaken = true;
        if (!m_bCloseApplications && TakeSwitch(strArguments, kCloseApplicationsSwitch))
            m_bCloseApplications = bTaken = true;
    }
    // A fatal error is told in a message box and ends with the exit code 1; a silent removal
    // tells nothing and ends as a refused one.
    if (m_bSilent)
        AfxSetFatalErrorHandling([](const char*) {}, kExitRefused);
    m_nExitCode = Uninstall(strArguments);
    return FALSE;
}

int CUninstallApp::Uninstall(const CString& strArguments)
{
    CString strLogPath = LogPathFromArguments(strArguments);
    if (strLogPath.IsEmpty())
        return Refuse(IDS_NO_LOG_GIVEN, CString(), 0);
    strLogPath = FullPath(strLogPath);
    // A per-machine product is removed with administrator rights, asked for once. The process
    // started for it keeps the rules of an elevated removal even where the system gave it no more
    // rights than its user's (Wine): stricter rules, and no more rights than the user has.
    const bool bElevated = IsProcessElevated() || m_bRelaunched;
    if (!bElevated && CheckLogPlace(strLogPath, true) == logInWindowsFolder)
        return UninstallElevated(strLogPath);
    switch (CheckLogPlace(strLogPath, bElevated)) {
    case logOutsideWindowsFolder:
        return Refuse(bElevated ? IDS_LOG_OUTSIDE_WINDOWS : IDS_LOG_OUTSIDE_USER_FOLDER, strLogPath, 0);
    case logThroughReparsePoint:
        return Refuse(IDS_LOG_REPARSE_POINT, strLogPath, 0);
    case logNotSetupLogName:
        return Refuse(IDS_LOG_NOT_SETUP_NAME, strLogPath, 0);
    case logUntrustedOwner:
        return Refuse(IDS_LOG_UNTRUSTED_OWNER, strLogPath, 0);
    case logInWindowsFolder:
        break;
    }

    // A run of the product that died is dealt with first: undone, the earlier installation then
    // being the one removed; or, its files all in place but not yet registered, both its log and
    // the earlier one removed.
    CString strInterruptedLog;
    const CString strJournal = FindJournalOfLog(FolderOf(strLogPath), strLogPath);
    if (!strJournal.IsEmpty()) {
        const JournalRecovery recovery = RecoverInterruptedRun(strJournal, GetModulePath());
        // A run still going on holds its journal: the product is left to it.
        if (recovery.state == JournalRecovery::busy) {
            Refuse(IDS_RUN_IN_PROGRESS, strLogPath, 0);
            return kExitRunInProgress;
        }
        const bool bOwnLog = ComparablePath(recovery.strLog) == ComparablePath(strLogPath);
        if (recovery.state == JournalRecovery::rolledBack && bOwnLog) {
            if (recovery.strEarlierLog.IsEmpty())
                return kExitRemoved;
            strLogPath = recovery.strEarlierLog;
        } else if (recovery.state == JournalRecovery::finished && !recovery.bRegistered) {
            // Both logs describe the product now, whichever of them this removal was given.
            strInterruptedLog = bOwnLog ? recovery.strEarlierLog : recovery.strLog;
        }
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

    CInstallLog interrupted;
    const bool bInterrupted =
        !strInterruptedLog.IsEmpty() && interrupted.Read(strInterruptedLog) == CInstallLog::logRead;

    if (ShowMessage(ConfirmationText(log), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return kExitDeclined;
    if (!SettleHeldFiles(log, bInterrupted ? &interrupted : nullptr))
        return kExitRemovalFilesInUse;

    CRemovalProgressDlg progress;
    if (!m_bSilent)
        progress.Create();
    auto step = [&progress](const CString& strPath, int nDone, int nTotal) { progress.Step(strPath, nDone, nTotal); };
    RemovalReport report = RemoveLoggedItems(log, step, bElevated);
    if (bInterrupted) {
        RemovalReport more = RemoveLoggedItems(interrupted, step, bElevated);
        report.left.insert(report.left.end(), more.left.begin(), more.left.end());
    }
    // Closed before the summary, which then has no owner to wait for.
    progress.DestroyWindow();

    ShowMessage(SummaryText(report), MB_OK | (report.left.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    if (!report.left.empty())
        return kExitPartlyRemoved;
    return report.nAtRestart ? kExitRemovalNeedsRestart : kExitRemoved;
}
