// The uninstaller's removal: the one removal sequence (install_log/listed_removal.h), then the log.
#include "removal.h"

#include <algorithm>
#include <windows.h>

#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/restart_manager.h"
#include "install_log/held_delete.h"
#include "install_log/listed_removal.h"
#include "install_log/log_format.h"
#include "install_log/log_recorder.h"
#include "script/folders.h"
#include "res/resource.h"

namespace {

unsigned ReasonFor(DWORD dwError)
{
    switch (dwError) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return IDS_REASON_IN_USE;
    case ERROR_DIR_NOT_EMPTY:
        return IDS_REASON_NOT_EMPTY;
    case ERROR_ACCESS_DENIED:
        return IDS_REASON_ACCESS_DENIED;
    default:
        return IDS_REASON_OTHER;
    }
}

// The uninstaller's account of the one removal sequence: counts, items left with the reason
// shown to the user, and the progress callback.
class CReportedRemoval : public CRemovalEvents {
public:
    CReportedRemoval(RemovalReport& report, const RemovalStep& onStep, bool bHeldAtRestart)
        : m_report(report), m_onStep(onStep), m_bHeldAtRestart(bHeldAtRestart)
    {
    }

    void OnStep(const CString& strPath, int nDone, int nTotal) override { m_onStep(strPath, nDone, nTotal); }

    void OnRemoved(const ListedItem& item) override
    {
        switch (item.nKind) {
        case kLogKindFile: ++m_report.nFilesRemoved; break;
        case kLogKindShortcut: ++m_report.nShortcutsRemoved; break;
        case kLogKindFolder: ++m_report.nFoldersRemoved; break;
        case kLogKindRegistry: ++m_report.nKeysRemoved; break;
        }
    }

    void OnAlreadyGone(const ListedItem&) override { ++m_report.nAlreadyGone; }

    void OnLeft(const ListedItem& item, LeftBecause why, DWORD dwError, const CString&) override
    {
        if (why == LeftBecause::error && m_bHeldAtRestart && DeleteAtRestart(item, dwError)) {
            ++m_report.nAtRestart;
            return;
        }
        switch (why) {
        case LeftBecause::self: m_report.left.push_back({item.strPath, IDS_REASON_SELF, 0}); break;
        case LeftBecause::link: m_report.left.push_back({item.strPath, IDS_REASON_LINK, 0}); break;
        case LeftBecause::error: m_report.left.push_back({item.strPath, ReasonFor(dwError), dwError}); break;
        }
    }

private:
    // A file another program holds goes at the next restart, and so do the folders it keeps.
    bool DeleteAtRestart(const ListedItem& item, DWORD dwError)
    {
        const bool bHeld = (dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_LOCK_VIOLATION ||
                            dwError == ERROR_ACCESS_DENIED) &&
                           item.nKind != kLogKindFolder && item.nKind != kLogKindRegistry &&
                           IsFileInUse(FileSystemPath(item.strPath));
        const CString strFolder = ComparablePath(item.strPath);
        auto inFolder = [&strFolder](const CString& strItem) {
            return strItem.GetLength() > strFolder.GetLength() && strItem.Left(strFolder.GetLength()) == strFolder;
        };
        const bool bKeptByHeld =
            dwError == ERROR_DIR_NOT_EMPTY && std::any_of(m_atRestart.begin(), m_atRestart.end(), inFolder);
        if (!(bHeld || bKeptByHeld) ||
            !MoveFileExW(FileSystemPath(item.strPath).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            return false;
        m_atRestart.push_back(ComparablePath(item.strPath));
        return true;
    }

    // The items deleted at the next restart (ComparablePath).
    std::vector<CString> m_atRestart;

    RemovalReport& m_report;
    const RemovalStep& m_onStep;
    bool m_bHeldAtRestart;
};

// When files or shortcuts of the product were left (in use, read-only, ...), rewrites the log
// (same place, same layout) to list exactly the items left, each under its own kind: listed files
// and shortcuts as such, every other item as a folder. Items no later run could remove do not
// keep a log: the uninstaller's own file, links, and folders kept only for the user's own files.
// False (log untouched) when there is no such file or shortcut.
bool KeepLogOfWhatRemains(const CInstallLog& log, RemovalReport& report, const CString& strSelf)
{
    bool bRemovableLater = std::any_of(report.left.begin(), report.left.end(), [&](const LeftItem& item) {
        return item.nReasonId != IDS_REASON_SELF && item.nReasonId != IDS_REASON_LINK &&
               item.nReasonId != IDS_REASON_NOT_EMPTY && ComparablePath(item.strPath) != strSelf;
    });
    if (!bRemovableLater)
        return false;
    auto listed = [](const std::vector<CString>& items, const CString& strComparable) {
        return std::any_of(items.begin(), items.end(),
                           [&](const CString& strItem) { return ComparablePath(strItem) == strComparable; });
    };
    CLogRecorder remaining;
    for (const LeftItem& item : report.left) {
        CString strComparable = ComparablePath(item.strPath);
        if (strComparable == strSelf || item.nReasonId == IDS_REASON_SELF || item.nReasonId == IDS_REASON_LINK)
            continue;
        int nKind = listed(log.GetFiles(), strComparable)          ? kLogKindFile
                    : listed(log.GetShortcuts(), strComparable)    ? kLogKindShortcut
                    : listed(log.GetRegistryKeys(), strComparable) ? kLogKindRegistry
                                                                   : kLogKindFolder;
        remaining.Add(nKind, item.strPath);
    }
    if (remaining.Count() == 0)
        return false;
    if (remaining.Write(log.GetPath())) {
        report.bLogKept = true;
    } else {
        report.left.push_back({log.GetPath(), ReasonFor(GetLastError()), GetLastError()});
    }
    return true;
}

}  // namespace

void AddHeldListedFiles(const CInstallLog& log, std::vector<CString>& held)
{
    const CString strSelf = ComparablePath(GetModulePath());
    for (const std::vector<CString>* pItems : {&log.GetFiles(), &log.GetShortcuts()}) {
        for (const CString& strPath : *pItems) {
            if (ComparablePath(strPath) != strSelf && IsFileInUse(FileSystemPath(strPath)))
                held.push_back(strPath);
        }
    }
}

RemovalReport RemoveLoggedItems(const CInstallLog& log, const RemovalStep& onStep, bool bHeldAtRestart)
{
    RemovalReport report;
    // Several products share the uninstaller: it stays even if a log lists it.
    RemovalOptions options;
    options.strSelf = GetModulePath();
    // One step for the log.
    options.nLaterSteps = 1;
    CReportedRemoval events(report, onStep, bHeldAtRestart);
    int nStep = RemoveListedItems(log, options, events);
    int nSteps = nStep + options.nLaterSteps;
    CString strSelf = ComparablePath(options.strSelf);

    onStep(log.GetPath(), nStep, nSteps);
    // With items left, the log is rewritten to list exactly those, so that a second run can
    // finish the removal; without, it goes.
    if (KeepLogOfWhatRemains(log, report, strSelf))
        return report;
    DWORD dwError;
    switch (DeleteHeldItem(log.GetPath(), false, &dwError)) {
    case HeldDelete::deleted: report.bLogRemoved = true; break;
    case HeldDelete::link: report.left.push_back({log.GetPath(), IDS_REASON_LINK, 0}); break;
    case HeldDelete::refused: report.left.push_back({log.GetPath(), ReasonFor(dwError), dwError}); break;
    }
    return report;
}
