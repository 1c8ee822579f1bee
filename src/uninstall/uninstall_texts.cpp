// Composing the confirmation and the final summary.
#include "uninstall_texts.h"

#include <windows.h>

#include "res/resource.h"

namespace {

// String nId of the program's string table (empty when there is none).
CString Loaded(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// The final message lists at most this many left items, so that it fits on the screen.
constexpr size_t kMaxLeftListed = 15;

CString Counted(int nCount, unsigned nOneId, unsigned nManyId)
{
    CString strText;
    strText.Format("%d %s", nCount, Loaded(nCount == 1 ? nOneId : nManyId).c_str());
    return strText;
}

CString ReasonText(const LeftItem& item)
{
    CString strReason = Loaded(item.nReasonId);
    if (item.nReasonId == IDS_REASON_OTHER) {
        CString strCode;
        strCode.Format(" %lu", static_cast<unsigned long>(item.dwError));
        strReason += strCode;
    }
    return strReason;
}

CString RemovedLine(const RemovalReport& report)
{
    CString strList;
    auto add = [&strList](const CString& strPart) {
        if (!strList.IsEmpty())
            strList += ", ";
        strList += strPart;
    };
    if (report.nFilesRemoved)
        add(Counted(report.nFilesRemoved, IDS_ONE_FILE, IDS_MANY_FILES));
    if (report.nShortcutsRemoved)
        add(Counted(report.nShortcutsRemoved, IDS_ONE_SHORTCUT, IDS_MANY_SHORTCUTS));
    if (report.nFoldersRemoved)
        add(Counted(report.nFoldersRemoved, IDS_ONE_FOLDER, IDS_MANY_FOLDERS));
    if (report.bLogRemoved)
        add(Loaded(IDS_AND_LOG));
    if (strList.IsEmpty())
        return Loaded(IDS_NOTHING_REMOVED);
    return Loaded(IDS_REMOVED) + " " + strList + ".";
}

}  // namespace

CString RefusalText(UINT nReasonId, const CString& strPath, UINT nHintId)
{
    CString strText = Loaded(nReasonId);
    if (!strPath.IsEmpty())
        strText += "\n\n" + strPath;
    if (nHintId)
        strText += "\n\n" + Loaded(nHintId);
    return strText + "\n\n" + Loaded(IDS_NOTHING_DELETED);
}

CString ConfirmationText(const CInstallLog& log)
{
    if (log.GetFolders().empty())
        return Loaded(IDS_CONFIRM_LOG) + "\n\n" + log.GetPath() + "\n\n" + Loaded(IDS_CONFIRM_QUESTION);
    return Loaded(IDS_CONFIRM_FOLDER) + "\n\n" + log.GetFolders().front() + "\n\n" + Loaded(IDS_CONFIRM_QUESTION);
}

CString SummaryText(const RemovalReport& report)
{
    CString strText = Loaded(report.left.empty() ? IDS_DONE : IDS_DONE_EXCEPT);
    strText += "\n\n" + RemovedLine(report);
    if (report.nAlreadyGone) {
        CString strCount;
        strCount.Format(" %d.", report.nAlreadyGone);
        strText += "\n" + Loaded(IDS_ALREADY_GONE) + strCount;
    }
    if (report.nAtRestart)
        strText += "\n\n" + Loaded(IDS_REMOVED_AT_RESTART);
    if (report.left.empty())
        return strText;

    strText += "\n\n" + Loaded(IDS_LEFT);
    for (size_t i = 0; i < report.left.size() && i < kMaxLeftListed; ++i)
        strText += "\n" + report.left[i].strPath + "  (" + ReasonText(report.left[i]) + ")";
    if (report.left.size() > kMaxLeftListed) {
        CString strMore;
        strMore.Format("\n... %d ", static_cast<int>(report.left.size() - kMaxLeftListed));
        strText += strMore + Loaded(IDS_MORE_LEFT);
    }
    if (report.bLogKept)
        strText += "\n\n" + Loaded(IDS_LOG_KEPT);
    return strText;
}
