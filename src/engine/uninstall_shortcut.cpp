// CInstaller::CreateUninstallShortcut: the shortcut that starts the uninstaller on this run's log.
#include "installer.h"

#include "engine_literals.h"
#include "folder_creator.h"
#include "shortcut.h"
#include "script/folders.h"
#include "script/script_layout.h"

void CInstaller::CreateUninstallShortcut(const CString& strUninstallProgram)
{
    CString strArguments = m_strLogPath;
    // The folder code is not checked: any value resolves to some folder.
    int nFolderCode = ScriptInt(kSectionMain, kKeyUninstallFolderCode, kFolderProgramsToo);
    CString strFolder = ResolvePath(nFolderCode, ScriptString(kSectionMain, kKeyUninstallSubPath, ""));
    CFolderCreator folderCreator;
    folderCreator.CreateFolder(strFolder);
    RecordInstalledItem(kLogKindFolder, strFolder);

    // Only the file title of the configured name counts: folders and extension are dropped.
    CString strTitle = GetPathFileTitle(LocalScriptString(kSectionMain, kKeyUninstallName, kDefaultUninstallName));
    CString strLinkPath = strFolder + strTitle + kShortcutExtension;
    RecordInstalledItem(kLogKindShortcut, strLinkPath);
    // A shortcut that cannot be saved is simply missing; the run goes on.
    if (CreateShortcut(strLinkPath, strUninstallProgram, strArguments))
        Note("Shortcut: " + strLinkPath);
}
