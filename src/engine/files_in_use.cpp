// CInstaller::CheckFilesInUse: the targets other programs hold, found before a repair changes
// anything or when an install's first target refuses its write, and what the user (or
// /CLOSEAPPLICATIONS) decides about them.
#include "installer.h"

#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "script/script_layout.h"
#include "ui/files_in_use_prompt.h"

std::vector<CString> CInstaller::HeldTargets(const CStringSet* pOnly)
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
        if (pOnly && !pOnly->Contains(ComparablePath(strDest).str()))
            continue;
        if (bFolderExists && IsFileInUse(FileSystemPath(strDest)))
            held.push_back(strDest);
    }
    return held;
}

bool CInstaller::CheckFilesInUse(const CStringSet* pOnly)
{
    std::vector<CString> held = HeldTargets(pOnly);
    if (held.empty())
        return true;
    const FilesInUseQuestion question{m_report.IsSilent(), m_bCloseApplications, m_restartManager,
                                      [this, pOnly] { return HeldTargets(pOnly); },
                                      [this](const CString& strLine) { Note(strLine); }};
    if (!SettleFilesInUse(held, question))
        return Fail(RunFailure::filesInUse,
                    "Files in use: the applications holding them were not closed; nothing was changed");
    // What is still held is replaced at the next restart, which takes an elevated run; otherwise
    // its write fails as any other.
    m_bReplaceHeldAtRestart = m_bElevated && !held.empty();
    return true;
}

void CInstaller::ReplacedAtRestart(const CString& strDest, const std::wstring& temporary)
{
    m_bRestartNeeded = true;
    m_undo.ReplacedAtRestart(strDest, temporary);
    Note("Replaced at the next restart: " + strDest);
}
