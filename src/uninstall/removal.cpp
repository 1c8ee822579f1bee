// The removal sequence: files, shortcuts, empty folders deepest first, product keys, the log.
#include "removal.h"

#include <algorithm>
#include <windows.h>

#include "engine/engine_literals.h"
#include "engine/log_recorder.h"
#include "engine/product_key.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"
#include "listed_folders.h"
#include "protected_folders.h"
#include "reparse_points.h"
#include "script/folders.h"
#include "res/resource.h"

namespace {

bool IsGone(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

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

// True when strPath, or a folder on its way, is a reparse point; the item is then reported as
// left. Deleting through a link would reach into whatever folder it points at.
bool LeftAsLink(const CString& strPath, RemovalReport& report)
{
    if (ReparsePointOnPath(strPath).IsEmpty())
        return false;
    report.left.push_back({strPath, IDS_REASON_LINK, 0});
    return true;
}

// Deletes one file unless it lies behind a link; true when it was deleted, and a missing file
// counts in nAlreadyGone.
bool DeleteListedFile(const CString& strPath, RemovalReport& report)
{
    if (LeftAsLink(strPath, report))
        return false;
    if (DeleteFileW(FileSystemPath(strPath).c_str()))
        return true;
    DWORD dwError = GetLastError();
    if (IsGone(dwError))
        ++report.nAlreadyGone;
    else
        report.left.push_back({strPath, ReasonFor(dwError), dwError});
    return false;
}

// Removes a product key the log lists. A record that names anything but one key directly below
// the Uninstall key of HKLM or HKCU is not ours to touch: it is passed over without a word.
void RemoveListedKey(const CString& strRecord, RemovalReport& report)
{
    HKEY hRoot;
    CString strSubKey;
    if (!ParseProductKeyRecord(strRecord, &hRoot, &strSubKey))
        return;
    // RegDeleteKeyW removes only a key without sub-keys: anything added below it stays.
    LONG nError = RegDeleteKeyW(hRoot, WideFromUtf8(strSubKey.str()).c_str());
    if (nError == ERROR_SUCCESS)
        ++report.nKeysRemoved;
    else if (nError == ERROR_FILE_NOT_FOUND)
        ++report.nAlreadyGone;
    else
        report.left.push_back({strRecord, ReasonFor(static_cast<DWORD>(nError)), static_cast<DWORD>(nError)});
}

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

RemovalReport RemoveLoggedItems(const CInstallLog& log, const RemovalStep& onStep)
{
    RemovalReport report;
    // Several products share the uninstaller: it stays even if a log lists it.
    CString strSelf = ComparablePath(GetModulePath());
    CProtectedFolders protectedFolders;
    std::vector<ListedFolder> folders = FoldersDeepestFirst(log, protectedFolders);
    // One step per file, shortcut, folder and key, and one for the log.
    int nSteps = static_cast<int>(log.GetFiles().size() + log.GetShortcuts().size() + folders.size() +
                                  log.GetRegistryKeys().size()) + 1;
    int nStep = 0;

    for (const CString& strFile : log.GetFiles()) {
        onStep(strFile, nStep++, nSteps);
        if (ComparablePath(strFile) == strSelf)
            report.left.push_back({strFile, IDS_REASON_SELF, 0});
        else if (DeleteListedFile(strFile, report))
            ++report.nFilesRemoved;
    }
    for (const CString& strShortcut : log.GetShortcuts()) {
        onStep(strShortcut, nStep++, nSteps);
        if (DeleteListedFile(strShortcut, report))
            ++report.nShortcutsRemoved;
    }

    for (const ListedFolder& folder : folders) {
        onStep(folder.strPath, nStep++, nSteps);
        // A shared folder (the shortcut folder of a default install is the Programs folder
        // itself) never belonged to the product: it stays and is not reported.
        if (protectedFolders.IsProtected(folder.strPath) || LeftAsLink(folder.strPath, report))
            continue;
        // RemoveDirectoryA removes only an empty folder: whatever the user keeps there stays.
        if (RemoveDirectoryW(FileSystemPath(folder.strPath).c_str())) {
            ++report.nFoldersRemoved;
            continue;
        }
        DWORD dwError = GetLastError();
        if (IsGone(dwError))
            ++report.nAlreadyGone;
        else
            report.left.push_back({folder.strPath, ReasonFor(dwError), dwError});
    }

    for (const CString& strKey : log.GetRegistryKeys()) {
        onStep(strKey, nStep++, nSteps);
        RemoveListedKey(strKey, report);
    }

    onStep(log.GetPath(), nStep, nSteps);
    // With items left, the log is rewritten to list exactly those, so that a second run can
    // finish the removal; without, it goes.
    if (KeepLogOfWhatRemains(log, report, strSelf))
        return report;
    if (DeleteFileW(FileSystemPath(log.GetPath()).c_str())) {
        report.bLogRemoved = true;
    } else {
        DWORD dwError = GetLastError();
        report.left.push_back({log.GetPath(), ReasonFor(dwError), dwError});
    }
    return report;
}
