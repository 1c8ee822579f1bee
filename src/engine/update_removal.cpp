// CInstaller's part in an update: the earlier installation found, what it left removed, its log.
#include "installer.h"

#include <unordered_set>
#include "engine_literals.h"
#include "replace_file.h"
#include "framework/file_system_path.h"
#include "work_folder.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "uninstall/listed_folders.h"
#include "uninstall/protected_folders.h"
#include "uninstall/reparse_points.h"

namespace {

bool IsGone(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool CInstaller::FindInstalledProduct(EarlierInstall* pEarlier) const
{
    CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    return !strId.IsEmpty() && FindEarlierInstall(strId, IsProcessElevated(), pEarlier);
}

void CInstaller::RemoveEarlierItems(const CInstallLog& earlier)
{
    // What this run installed, in the form in which paths compare.
    std::unordered_set<std::string> installed;
    for (int nKind : {kLogKindFolder, kLogKindFile, kLogKindShortcut}) {
        for (const std::string& item : m_log.Items(nKind))
            installed.insert(ComparablePath(item).str());
    }
    // Several products share the uninstaller: it stays whatever a log says.
    const CString strUninstaller = ComparablePath(GetWindowsFolder() + kUninstallFileName);

    // A file or shortcut this run did not install goes; one that cannot is taken over by this
    // run's log, so that the uninstaller removes it later. Nothing is deleted through a link.
    auto removeItem = [&](int nKind, const CString& strItem) {
        CString strComparable = ComparablePath(strItem);
        if (installed.count(strComparable.str()) || strComparable == strUninstaller)
            return;
        CString strLink = ReparsePointOnPath(strItem);
        if (!strLink.IsEmpty()) {
            Note("Kept: " + strItem + ": a link is on its way: " + strLink);
            return;
        }
        if (DeleteFileW(FileSystemPath(strItem).c_str())) {
            Note("Removed: " + strItem);
            return;
        }
        DWORD dwError = GetLastError();
        if (IsGone(dwError))
            return;
        Note("Kept: " + strItem + ": " + SystemErrorText(dwError));
        RecordInstalledItem(nKind, strItem);
    };
    for (const CString& strFile : earlier.GetFiles())
        removeItem(kLogKindFile, strFile);
    for (const CString& strShortcut : earlier.GetShortcuts())
        removeItem(kLogKindShortcut, strShortcut);

    // RemoveDirectory removes only an empty folder: whatever the user keeps there stays, and a
    // listed folder that stays is taken over, for the uninstaller to remove once it is empty.
    CProtectedFolders protectedFolders;
    for (const ListedFolder& folder : FoldersDeepestFirst(earlier, protectedFolders)) {
        if (installed.count(folder.strComparable.str()) || protectedFolders.IsProtected(folder.strPath) ||
            !ReparsePointOnPath(folder.strPath).IsEmpty())
            continue;
        if (RemoveDirectoryW(FileSystemPath(folder.strPath).c_str())) {
            Note("Removed: " + folder.strPath);
            continue;
        }
        if (!IsGone(GetLastError()) && folder.bListed)
            RecordInstalledItem(kLogKindFolder, folder.strPath);
    }
}

void CInstaller::RemoveEarlierLog(const CInstallLog& earlier)
{
    // The same name is this run's log, written whole already.
    if (ComparablePath(earlier.GetPath()) == ComparablePath(m_strLogPath))
        return;
    if (DeleteFileW(FileSystemPath(earlier.GetPath()).c_str())) {
        Note("Removed: " + earlier.GetPath());
        return;
    }
    DWORD dwError = GetLastError();
    if (!IsGone(dwError))
        Note("Kept: " + earlier.GetPath() + ": " + SystemErrorText(dwError));
}
