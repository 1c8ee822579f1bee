// CInstaller::CreateUninstallShortcut: the shortcut that starts the uninstaller on this run's log.
#include "installer.h"

#include "engine_literals.h"
#include "shortcut.h"
#include "script/folders.h"
#include "script/script_layout.h"

CString CInstaller::UninstallShortcutPath(CString* pstrFolder)
{
    // The folder code is not checked: any value resolves to some folder.
    int nFolderCode = ScriptInt(kSectionMain, kKeyUninstallFolderCode, kFolderProgramsToo);
    *pstrFolder = ResolvePath(nFolderCode, ScriptString(kSectionMain, kKeyUninstallSubPath, ""));
    // Only the file title of the configured name counts: folders and extension are dropped.
    CString strTitle = GetPathFileTitle(LocalScriptString(kSectionMain, kKeyUninstallName, kDefaultUninstallName));
    return *pstrFolder + strTitle + kShortcutExtension;
}

void CInstaller::CreateUninstallShortcut(const CString& strUninstallProgram)
{
    CString strArguments = m_strLogPath;
    CString strFolder;
    CString strLinkPath = UninstallShortcutPath(&strFolder);
    // Like the shortcut, its folder is not worth a question: a refused one means no shortcut.
    CString strMade;
    FolderRefusal refusal;
    if (!TryMakeFolder(strFolder, &strMade, &refusal)) {
        Note("No uninstall shortcut: " + refusal.strFolder + (refusal.bLink ? ": a link" : ": it cannot be made"));
        return;
    }
    // A shortcut that cannot be saved is simply missing; the run goes on. The one it replaces is
    // kept aside before the log names it as this run's.
    const bool bKept = m_undo.KeepAside(strLinkPath);
    RecordInstalledItem(kLogKindFolder, strFolder);
    RecordInstalledItem(kLogKindShortcut, strLinkPath);
    if (bKept && CreateShortcut(strLinkPath, strUninstallProgram, strArguments))
        Note("Shortcut: " + strLinkPath);
}
