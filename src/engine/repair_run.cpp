// CInstaller::Repair: the files and shortcuts of an installation that are missing or changed,
// written again from the setup program; nothing else is touched, the log included.
#include "installer.h"

#include "engine_literals.h"
#include "work_folder.h"
#include "framework/folder_path.h"
#include "framework/wait_cursor.h"
#include "res/resource.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "ui/install_progress_dlg.h"

bool CInstaller::Repair(const CString& strArchive, const EarlierInstall& installed,
                        const CStringSet& strPaths)
{
    CWaitCursor wait;
    // Declared first so that it goes last, after every file in it is closed.
    CWorkFolder workFolder;
    m_report.StartRun();
    ArchiveTrailer trailer;
    if (!ReadRunScript(strArchive, &trailer))
        return false;

    CInstallProgressDlg progress(0);
    if (!m_report.IsSilent())
        progress.Create(nullptr);
    progress.SetRange(0, GetEntryCount() + 1);
    progress.SetStatus(IDS_STATUS_PREPARING);
    progress.StepIt();
    // Only the entries repaired are read from data in place; spanned data is assembled whole.
    ArchiveView dataArchive;
    CFile assembled;
    if (!OpenRunData(trailer, workFolder, assembled, &dataArchive))
        return false;

    UseInstalledFolder(installed);
    Note("Repairing the installation of " + installed.log.GetPath());
    // The uninstall shortcut names the installation's log, which stays as it is.
    m_strLogPath = installed.log.GetPath();
    m_bKeepLog = true;
    // Files held by other programs, settled before anything is written, as an install settles
    // them: only those the repair writes.
    m_bReplaceHeldAtRestart = false;
    m_bRestartNeeded = false;
    CRestartClosedApplications restartClosed(m_restartManager);
    if (!CheckFilesInUse(&strPaths))
        return false;

    progress.SetStatus(IDS_STATUS_INSTALLING);
    m_installedFiles.clear();
    m_installedSizes.Clear();
    const int nCount = GetEntryCount();
    for (int nEntry = 1; nEntry <= nCount; ++nEntry) {
        progress.StepIt();
        const CString strSection = GetEntrySection(nEntry);
        CString strFolder, strPath;
        if (!ReadEntryFolder(strSection, strFolder))
            continue;
        const int nKind = ScriptInt(strSection, kKeyEntryKind, -1);
        if (nKind == kEntryKindFile) {
            const CString strName = ScriptString(strSection, kKeyFileName, "");
            strPath = strFolder + strName;
            // A shortcut's target is an earlier file entry, whether repaired or not.
            NoteInstalledFile(strSection, strName);
        } else if (nKind == kEntryKindShortcut) {
            strPath = strFolder + LocalScriptString(strSection, kKeyShortcutName, kDefaultShortcutName) + kShortcutExtension;
        } else {
            continue;
        }
        if (!strPaths.Contains(ComparablePath(strPath).str()))
            continue;
        if (!InstallEntry(strSection, dataArchive))
            return GetFileError().IsEmpty() ? Fail(RunFailure::other, strSection + ": the entry failed") : false;
    }

    const CString strUninstaller = GetWindowsFolder() + kUninstallFileName;
    if (strPaths.Contains(ComparablePath(strUninstaller).str()) &&
        !PlaceUninstaller(m_setup.Entries(), trailer.nUninstallOffset, strUninstaller))
        return false;
    CString strShortcutFolder;
    if (strPaths.Contains(ComparablePath(UninstallShortcutPath(&strShortcutFolder)).str()))
        CreateUninstallShortcut(strUninstaller);
    progress.DestroyWindow();
    Note("Repair finished");
    return true;
}

void CInstaller::UseInstalledFolder(const EarlierInstall& installed)
{
    // The installation's folder takes the script's place, as /D= had it take it at the install.
    TakeDestination(installed.strLocation);
}

CStringSet CInstaller::PathsDeletedByScript()
{
    CStringSet paths;
    const int nCount = GetEntryCount();
    for (int nEntry = 1; nEntry <= nCount; ++nEntry) {
        const CString strSection = GetEntrySection(nEntry);
        CString strFolder;
        if (ScriptInt(strSection, kKeyEntryKind, -1) == kEntryKindDelete && ReadEntryFolder(strSection, strFolder))
            paths.Add(ComparablePath(strFolder + ScriptString(strSection, kKeyFileName, "")).str());
    }
    return paths;
}
