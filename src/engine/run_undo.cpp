// CRunUndo: the record of what a run replaced and made, and the two ways a run ends.
#include "run_undo.h"

#include <windows.h>
#include "held_folders.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/replace_file.h"
#include "framework/wide_text.h"
#include "install_log/run_journal.h"

void CRunUndo::Wrote(const CString& strTarget, const std::wstring& aside, bool bReplacedOwn)
{
    if (!m_bEnabled || aside.empty())
        return;
    if (bReplacedOwn) {
        DeleteFileW(aside.c_str());
        return;
    }
    // A target written twice in a run keeps its first aside: the file from before the run.
    if (m_asideTargets.Add(ComparablePath(strTarget).str()))
        m_aside.push_back(KeptFile{strTarget, aside});
    else
        DeleteFileW(aside.c_str());
}

void CRunUndo::ReplacedAtRestart(const CString& strTarget, const std::wstring& temporary)
{
    if (!m_bEnabled)
        return;
    // The target is the one from before the run: never deleted by a roll back.
    m_asideTargets.Add(ComparablePath(strTarget).str());
    m_atRestart.push_back(temporary);
}

void CRunUndo::Made(const CString& strFile)
{
    if (m_bEnabled)
        m_made.push_back(strFile);
}

void CRunUndo::MadeFolders(const CString& strFolder, const CString& strOutermost)
{
    if (m_bEnabled && !strOutermost.IsEmpty()) {
        m_madeFolders.emplace_back(strFolder, strOutermost);
        // Flushed with the next batch: a power loss before then leaves at most empty folders.
        if (m_pJournal)
            m_pJournal->MadeFolders(strFolder, strOutermost);
    }
}

void CRunUndo::ExpectReplaced(const CString& strTarget)
{
    if (!m_bEnabled || !m_pJournal)
        return;
    // Comparable paths end in a backslash; the folder's is the part up to the one before.
    std::string target = ComparablePath(strTarget).str();
    const size_t nName = target.rfind('\\', target.size() - 2) + 1;
    // Each folder is listed once, when a batch first names it: what it held before the run
    // wrote into it. One listing rather than a look-up per file: most targets of a first
    // installation are missing, and each missing name costs a search of its folder.
    if (m_listedFolders.Add(target.substr(0, nName))) {
        WIN32_FIND_DATAW entry;
        HANDLE hFind = FindFirstFileW(FileSystemPath(FolderOf(strTarget) + "*").c_str(), &entry);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                CharLowerBuffW(entry.cFileName, static_cast<DWORD>(wcslen(entry.cFileName)));
                m_present.Add(target.substr(0, nName) + Utf8FromWide(entry.cFileName).str() + "\\");
            } while (FindNextFileW(hFind, &entry));
            FindClose(hFind);
        }
    }
    if (!m_present.Contains(target) || m_expected.Contains(target))
        return;
    const CString strAside = KeptAsidePath(strTarget);
    m_pJournal->Aside(strTarget, FileSystemPath(strAside));
    m_expected.Add(std::move(target));
    m_expectedAsides.push_back(strAside);
}

void CRunUndo::FlushExpected()
{
    if (m_bEnabled && m_pJournal)
        m_pJournal->Flush();
}

std::wstring CRunUndo::ExpectedAside(const CString& strTarget) const
{
    if (m_expected.IsEmpty())
        return std::wstring();
    const int nExpected = m_expected.IndexOf(ComparablePath(strTarget).str());
    if (nExpected < 0)
        return std::wstring();
    // Taken already: the target is written a second time, and what it replaces is the run's own.
    std::wstring aside = FileSystemPath(m_expectedAsides[nExpected]);
    return GetFileAttributesW(aside.c_str()) == INVALID_FILE_ATTRIBUTES ? aside : std::wstring();
}

std::wstring CRunUndo::ExpectUnlisted(const CString& strTarget)
{
    if (!m_bEnabled || !m_pJournal)
        return std::wstring();
    std::wstring aside;
    if (GetFileAttributesW(FileSystemPath(strTarget).c_str()) == INVALID_FILE_ATTRIBUTES) {
        m_pJournal->Made(strTarget);
    } else {
        aside = KeptAsideName(strTarget);
        m_pJournal->Aside(strTarget, aside);
    }
    m_pJournal->Flush();
    return aside;
}

bool CRunUndo::KeepAside(const CString& strPath)
{
    if (!m_bEnabled || !m_savedInPlace.Add(ComparablePath(strPath).str()))
        return true;
    const std::wstring path = FileSystemPath(strPath);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring aside = KeptAsideName(strPath);
    if (m_pJournal) {
        m_pJournal->Aside(strPath, aside);
        m_pJournal->Flush();
    }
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
    m_asideTargets.Clear();
    m_made.clear();
    m_atRestart.clear();
    m_madeFolders.clear();
    m_savedInPlace.Clear();
    m_expected.Clear();
    m_expectedAsides.clear();
    m_listedFolders.Clear();
    m_present.Clear();
}

std::vector<CString> CRunUndo::RollBack(const std::vector<std::string>& strFiles, CHeldFolders* pHeld)
{
    std::vector<CString> left;
    for (const std::string& file : strFiles) {
        const CString strFile(file);
        // A file that replaced one is put back below.
        if (m_asideTargets.Contains(ComparablePath(strFile).str()))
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
