// CInstaller::Install: the installation from the setup program's own file, start to end.
#include "installer.h"

#include "framework/message_box.h"
#include "framework/wait_cursor.h"
#include "res/resource.h"
#include "script/folders.h"
#include "script/ini_file.h"
#include "script/script_layout.h"
#include "ui/install_progress_dlg.h"
#include "engine_literals.h"
#include "folder_creator.h"

namespace {

// The command line that starts the program named by the script. An installed file is
// started by its full path, quoted when it holds a space so that "C:\Program Files\..."
// can never start "C:\Program.exe"; any other value is used as it stands.
CString RunCommandLine(const CString& strProgram, bool bInstalled, const CString& strArguments)
{
    CString strPath = strProgram;
    if (bInstalled && strPath.Find(' ') >= 0)
        strPath = "\"" + strPath + "\"";
    return strPath + kRunSeparator + strArguments;
}

}  // namespace

bool CInstaller::Install(const CString& strArchive, CString strDestFolder)
{
    CWaitCursor wait;
    CFolderCreator folders;
    CString strWorkFolder = GetTempFolder() + kWorkFolderName;
    folders.CreateFolder(strWorkFolder);

    ArchiveTrailer trailer;
    if (!ReadTrailer(strArchive, &trailer))
        return false;

    m_strScriptPath = strWorkFolder + kScriptFileName;
    ExtractEntry(strArchive, m_strScriptPath, trailer.nScriptOffset, false);
    m_pScript = new CIniFile(m_strScriptPath);

    CInstallProgressDlg progress(0);
    progress.Create(nullptr);
    progress.SetRange(0, GetEntryCount() + 2);
    progress.SetStatus(IDS_STATUS_PREPARING);
    progress.StepIt();

    AssignLogFile();

    if (strDestFolder.IsEmpty())
        strDestFolder = ResolvePath(m_pScript->GetInt(kSectionMain, kKeyTargetFolderCode, -1),
                                    m_pScript->GetString(kSectionMain, kKeyTargetSubPath, ""));
    folders.CreateFolder(strDestFolder);
    if (!folders.FolderExists(strDestFolder)) {
        AfxMessageBox(IDS_CANNOT_CREATE_FOLDER, MB_OK);
        return false;
    }
    RecordInstalledItem(kLogKindFolder, strDestFolder);

    progress.SetStatus(IDS_STATUS_COPYING);
    progress.StepIt();

    CString strUninstaller = GetWindowsFolder() + kUninstallFileName;
    ExtractEntry(strArchive, strUninstaller, trailer.nUninstallOffset, false);
    CreateUninstallShortcut(strUninstaller);

    CString strDataArchive = strWorkFolder + kDataArchiveFileName;
    if (!ExtractSpanned(strArchive, &trailer, strDataArchive))
        return false;

    progress.SetStatus(IDS_STATUS_INSTALLING);
    m_installedFiles.RemoveAll();
    for (int i = 0; i < GetEntryCount(); ++i) {
        progress.StepIt();
        if (!InstallEntry(GetEntrySection(i + 1), strDataArchive))
            return false;
    }

    progress.DestroyWindow();
    AfxMessageBox(IDS_INSTALL_FINISHED, MB_ICONINFORMATION);

    CString strProgram = m_pScript->GetString(kSectionMain, kKeyRunProgram, "");
    if (!strProgram.IsEmpty()) {
        CString strInstalledPath;
        bool bInstalled = m_installedFiles.Lookup(strProgram, strInstalledPath);
        CString strArguments = m_pScript->GetString(kSectionMain, kKeyRunArguments, "");
        WinExec(RunCommandLine(bInstalled ? strInstalledPath : strProgram, bInstalled, strArguments), SW_SHOW);
    }

    delete m_pScript;
    m_pScript = nullptr;
    DeleteFileA(m_strScriptPath);
    DeleteFileA(strDataArchive);
    return true;
}
