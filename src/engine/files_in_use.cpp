// CInstaller::CheckFilesInUse: the targets other programs hold, found before the run changes
// anything, and what the user (or /CLOSEAPPLICATIONS) decides about them.
#include "installer.h"

#include "framework/file_system_path.h"
#include "res/resource.h"
#include "script/script_layout.h"
#include "ui/files_in_use_dlg.h"

std::vector<CString> CInstaller::HeldTargets()
{
    std::vector<CString> held;
    // A fresh installation writes into folders that do not exist yet: one look per folder (entries
    // come folder by folder), none per file, keeps its cost at nothing.
    CString strLastFolder;
    bool bFolderExists = false;
    for (int nEntry = 1; nEntry <= GetEntryCount(); ++nEntry) {
        const CString strSection = GetEntrySection(nEntry);
        CString strFolder;
        if (ScriptInt(strSection, kKeyEntryKind, -1) != kEntryKindFile || !ReadEntryFolder(strSection, strFolder))
            continue;
        if (strFolder != strLastFolder) {
            strLastFolder = strFolder;
            bFolderExists = GetFileAttributesW(FileSystemPath(strFolder).c_str()) != INVALID_FILE_ATTRIBUTES;
        }
        const CString strDest = strFolder + ScriptString(strSection, kKeyFileName, "");
        if (bFolderExists && IsFileInUse(FileSystemPath(strDest)))
            held.push_back(strDest);
    }
    return held;
}

bool CInstaller::CheckFilesInUse()
{
    std::vector<CString> held = HeldTargets();
    if (held.empty())
        return true;
    for (const CString& strFile : held) {
        Note("In use: " + strFile);
        m_restartManager.Register(FileSystemPath(strFile));
    }
    for (;;) {
        const std::vector<CString> applications = m_restartManager.Applications();
        for (const CString& strApplication : applications)
            Note("Held by: " + strApplication);
        INT_PTR nAnswer = IDCANCEL;
        if (!m_report.IsSilent())
            nAnswer = CFilesInUseDlg(applications.empty() ? held : applications, !applications.empty()).DoModal();
        else if (m_bCloseApplications)
            nAnswer = IDC_IN_USE_CLOSE;
        if (nAnswer == IDC_IN_USE_CLOSE) {
            if (!applications.empty()) {
                Note("Closing the applications that hold the files");
                m_restartManager.CloseApplications();
            }
            // What is still held is replaced at the next restart, which takes an elevated run;
            // otherwise its write fails as any other.
            held = HeldTargets();
            m_bReplaceHeldAtRestart = m_bElevated && !held.empty();
            return true;
        }
        if (nAnswer != IDC_IN_USE_RETRY)
            return Fail(RunFailure::filesInUse,
                        "Files in use: the applications holding them were not closed; nothing was changed");
        held = HeldTargets();
        if (held.empty())
            return true;
    }
}

void CInstaller::ReplacedAtRestart(const CString& strDest, const std::wstring& temporary)
{
    m_bRestartNeeded = true;
    m_undo.ReplacedAtRestart(strDest, temporary);
    Note("Replaced at the next restart: " + strDest);
}
