// CInstaller::RollBack: a failed install run undone.
#include "installer.h"

#include "engine_literals.h"
#include "framework/file.h"
#include "framework/file_system_path.h"

void CInstaller::RollBack()
{
    // A run that failed before it changed anything has nothing to put back.
    CFileStatus status;
    const bool bChanged = !m_undo.IsEmpty() || m_log.Count() != 0 ||
                          (m_strLogPath != kDefaultLogPath && CFile::GetStatus(m_strLogPath, status));
    // The files and shortcuts this run's log lists are the ones it wrote (records of entries it
    // never came to are taken back by now); the log itself goes last.
    std::vector<std::string> items = m_log.Items(kLogKindFile);
    for (std::string& shortcut : m_log.Items(kLogKindShortcut))
        items.push_back(std::move(shortcut));
    const std::vector<CString> left = m_undo.RollBack(items, m_pHeldFolders);
    if (m_strLogPath != kDefaultLogPath && !m_bKeepLog)
        DeleteFileW(FileSystemPath(m_strLogPath).c_str());
    m_log.Clear();
    m_undo.Enable(false);
    if (!bChanged)
        return;
    for (const CString& strPath : left)
        Note("Not rolled back: " + strPath);
    Note("Rolled back");
    m_bRolledBack = true;
}
