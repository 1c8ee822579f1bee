// CRunUndo: the record of what a run replaced and made, and the two ways a run ends.
#include "run_undo.h"

#include <windows.h>
#include "held_folders.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/replace_file.h"

void CRunUndo::Wrote(const CString& strTarget, const std::wstring& aside, bool bReplacedOwn)
{
    if (!m_bEnabled || aside.empty())
        return;
    if (bReplacedOwn) {
        DeleteFileW(aside.c_str());
        return;
    }
    // A target written twice in a run keeps its first aside: the file from before the run.
    if (m_asideTargets.insert(ComparablePath(strTarget).str()).second)
        m_aside.push_back(KeptFile{strTarget, aside});
    else
        DeleteFileW(aside.c_str());
}

void CRunUndo::ReplacedAtRestart(const CString& strTarget, const std::wstring& temporary)
{
    if (!m_bEnabled)
        return;
    // The target is the one from before the run: never deleted by a roll back.
    m_asideTargets.insert(ComparablePath(strTarget).str());
    m_atRestart.push_back(temporary);
}

void CRunUndo::Made(const CString& strFile)
{
    if (m_bEnabled)
        m_made.push_back(strFile);
}

void CRunUndo::MadeFolders(const CString& strFolder, const CString& strOutermost)
{
    if (m_bEnabled && !strOutermost.IsEmpty())
        m_madeFolders.emplace_back(strFolder, strOutermost);
}

bool CRunUndo::KeepAside(const CString& strPath)
{
    if (!m_bEnabled || !m_savedInPlace.insert(ComparablePath(strPath).str()).second)
        return true;
    const std::wstring path = FileSystemPath(strPath);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring aside = KeptAsideName(strPath);
    if (!MoveFileExW(path.c_str(), aside.c_str(), 0))
        return false;
    Wrote(strPath, aside);
    return true;
}

void CRunUndo::Finish()
{
    for (const KeptFile& kept : m_aside)
        DeleteFileW(kept.aside.c_str());
    Forget();
}

void CRunUndo::Forget()
{
    m_aside.clear();
    m_asideTargets.clear();
    m_made.clear();
    m_atRestart.clear();
    m_madeFolders.clear();
    m_savedInPlace.clear();
}

std::vector<CString> CRunUndo::RollBack(const std::vector<std::string>& strFiles, CHeldFolders* pHeld)
{
    std::vector<CString> left;
    for (const std::string& file : strFiles) {
        const CString strFile(file);
        // A file that replaced one is put back below.
        if (m_asideTargets.count(ComparablePath(strFile).str()))
            continue;
        if (!DeleteFileW(FileSystemPath(strFile).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
            GetLastError() != ERROR_PATH_NOT_FOUND)
            left.push_back(strFile);
    }
    // The system's replacement at the restart finds no file then, and does nothing.
    for (const std::wstring& temporary : m_atRestart)
        DeleteFileW(temporary.c_str());
    for (const CString& strFile : m_made) {
        if (!DeleteFileW(FileSystemPath(strFile).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            left.push_back(strFile);
    }
    // Every file kept aside goes back, listed or not (the shared uninstaller is not).
    for (const KeptFile& file : m_aside) {
        if (!MoveFileExW(file.aside.c_str(), FileSystemPath(file.strTarget).c_str(), MOVEFILE_REPLACE_EXISTING))
            left.push_back(file.strTarget);
    }
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it) {
        CString strFolder = it->first;
        while (strFolder.GetLength() >= it->second.GetLength()) {
            if (pHeld)
                pHeld->Release(strFolder);
            RemoveDirectoryW(FileSystemPath(strFolder).c_str());
            const int n = strFolder.Left(strFolder.GetLength() - 1).ReverseFind('\\');
            if (n < 0)
                break;
            strFolder = strFolder.Left(n + 1);
        }
    }
    Forget();
    return left;
}
