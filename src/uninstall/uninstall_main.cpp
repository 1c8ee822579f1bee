// uninst.exe: removes what an installation log lists. Its command line is the log's path.
#include <windows.h>
#include <commctrl.h>

#include "command_line.h"
#include "exit_codes.h"
#include "install_log.h"
#include "progress_window.h"
#include "removal.h"
#include "uninstall_resource.h"
#include "uninstall_texts.h"

namespace {

int ShowMessage(const CString& strText, UINT nType)
{
    return MessageBoxA(nullptr, strText, LoadText(IDS_UNINSTALL_CAPTION), nType | MB_SETFOREGROUND);
}

// Tells why nothing is removed; the refusal's exit code.
int Refuse(unsigned nReasonId, const CString& strPath, unsigned nHintId)
{
    CString strText = LoadText(nReasonId);
    if (!strPath.IsEmpty())
        strText += "\n\n" + strPath;
    if (nHintId)
        strText += "\n\n" + LoadText(nHintId);
    ShowMessage(strText + "\n\n" + LoadText(IDS_NOTHING_DELETED), MB_OK | MB_ICONEXCLAMATION);
    return kExitRefused;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR pszArguments, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    CString strLogPath = LogPathFromArguments(pszArguments);
    if (strLogPath.IsEmpty())
        return Refuse(IDS_NO_LOG_GIVEN, CString(), 0);
    strLogPath = FullPath(strLogPath);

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

    RemovalReport report;
    {
        CRemovalProgress progress(hInstance);
        report = RemoveLoggedItems(log, [&progress](const CString& strPath, int nDone, int nTotal) {
            progress.Step(strPath, nDone, nTotal);
        });
    }
    ShowMessage(SummaryText(report), MB_OK | (report.left.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    return report.left.empty() ? kExitRemoved : kExitPartlyRemoved;
}
