// The removal sequence: files, shortcuts, empty folders deepest first, the log.
#include "removal.h"

#include <algorithm>
#include <windows.h>

#include "protected_folders.h"
#include "script/folders.h"
#include "uninstall_resource.h"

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

// Deletes one file; true when it was deleted, and a missing file counts in nAlreadyGone.
bool DeleteListedFile(const CString& strPath, RemovalReport& report)
{
    if (DeleteFileA(strPath))
        return true;
    DWORD dwError = GetLastError();
    if (IsGone(dwError))
        ++report.nAlreadyGone;
    else
        report.left.push_back({strPath, ReasonFor(dwError), dwError});
    return false;
}

struct ListedFolder {
    CString strPath;
    CString strComparable;
};

// The listed folders, each once, deepest first; among equals in reverse name order, so that
// the result does not depend on the order of the log.
std::vector<ListedFolder> DeepestFirst(const std::vector<CString>& folders)
{
    std::vector<ListedFolder> sorted;
    for (const CString& strFolder : folders) {
        ListedFolder folder = {strFolder, ComparablePath(strFolder)};
        bool bListed = std::any_of(sorted.begin(), sorted.end(), [&](const ListedFolder& other) {
            return other.strComparable == folder.strComparable;
        });
        if (!bListed)
            sorted.push_back(folder);
    }
    std::sort(sorted.begin(), sorted.end(), [](const ListedFolder& a, const ListedFolder& b) {
        int nDepthA = FolderDepth(a.strComparable), nDepthB = FolderDepth(b.strComparable);
        return nDepthA != nDepthB ? nDepthA > nDepthB : b.strComparable < a.strComparable;
    });
    return sorted;
}

}  // namespace

RemovalReport RemoveLoggedItems(const CInstallLog& log, const RemovalStep& onStep)
{
    RemovalReport report;
    // Several products share the uninstaller: it stays even if a log lists it.
    CString strSelf = ComparablePath(GetModulePath());

    for (const CString& strFile : log.GetFiles()) {
        onStep(strFile);
        if (ComparablePath(strFile) == strSelf)
            report.left.push_back({strFile, IDS_REASON_SELF, 0});
        else if (DeleteListedFile(strFile, report))
            ++report.nFilesRemoved;
    }
    for (const CString& strShortcut : log.GetShortcuts()) {
        onStep(strShortcut);
        if (DeleteListedFile(strShortcut, report))
            ++report.nShortcutsRemoved;
    }

    CProtectedFolders protectedFolders;
    for (const ListedFolder& folder : DeepestFirst(log.GetFolders())) {
        onStep(folder.strPath);
        // A shared folder (the shortcut folder of a default install is the Programs folder
        // itself) never belonged to the product: it stays and is not reported.
        if (protectedFolders.IsProtected(folder.strPath))
            continue;
        // RemoveDirectoryA removes only an empty folder: whatever the user keeps there stays.
        if (RemoveDirectoryA(folder.strPath)) {
            ++report.nFoldersRemoved;
            continue;
        }
        DWORD dwError = GetLastError();
        if (IsGone(dwError))
            ++report.nAlreadyGone;
        else
            report.left.push_back({folder.strPath, ReasonFor(dwError), dwError});
    }

    onStep(log.GetPath());
    if (DeleteFileA(log.GetPath())) {
        report.bLogRemoved = true;
    } else {
        DWORD dwError = GetLastError();
        report.left.push_back({log.GetPath(), ReasonFor(dwError), dwError});
    }
    return report;
}
