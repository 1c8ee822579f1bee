// CRunLog: one line per event, written as it happens.
#include "run_log.h"

#include <string>
#include "framework/file_system_path.h"
#include "framework/final_path.h"
#include "framework/folder_path.h"
#include "framework/wide_text.h"

namespace {

// Whether hFile, opened at strPath, is a plain file of one name reached by that name: no link
// or folder, no second name (a hard link), and its final path the named folder's with the
// name's long form (a Linux link to a file, which Wine does not flag, ends elsewhere).
bool IsPlainFileOfOneName(HANDLE hFile, const CString& strPath)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(hFile, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) || info.nNumberOfLinks != 1)
        return false;
    WIN32_FIND_DATAW entry;
    HANDLE hFind = FindFirstFileW(FileSystemPath(strPath).c_str(), &entry);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    FindClose(hFind);
    HANDLE hFolder = CreateFileW(FileSystemPath(FolderOf(FullPathName(strPath))).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFolder == INVALID_HANDLE_VALUE)
        return false;
    const CString strFolder = FinalPathOf(hFolder);
    CloseHandle(hFolder);
    return !strFolder.IsEmpty() &&
           ComparablePath(FinalPathOf(hFile)) == ComparablePath(strFolder + "\\" + Utf8FromWide(entry.cFileName));
}

}  // namespace

CRunLog::~CRunLog()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

void CRunLog::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

bool CRunLog::Open(const CString& strPath, bool bAppend)
{
    Close();
    // An existing file is opened as it is, then a missing one made: a dangling link is no file
    // to create through. Others may read the account while the run goes on.
    const std::wstring path = FileSystemPath(strPath);
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        hFile = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        m_dwError = GetLastError();
        return false;
    }
    // Emptied only once the handle proved the file the name stands for.
    if (!IsPlainFileOfOneName(hFile, strPath)) {
        CloseHandle(hFile);
        m_bLinked = true;
        return false;
    }
    LARGE_INTEGER end = {};
    if (bAppend ? !SetFilePointerEx(hFile, end, nullptr, FILE_END) : !SetEndOfFile(hFile)) {
        m_dwError = GetLastError();
        CloseHandle(hFile);
        return false;
    }
    m_hFile = hFile;
    return true;
}

void CRunLog::Write(const CString& strLine)
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    std::string line;
    for (const char* p = strLine.c_str(); *p; ++p) {
        if (*p == '\r')
            continue;
        // A message of several paragraphs becomes one line; blank lines between them vanish.
        if (*p == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
            continue;
        }
        line += *p;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line += "\r\n";
    DWORD dwWritten = 0;
    WriteFile(m_hFile, line.data(), static_cast<DWORD>(line.size()), &dwWritten, nullptr);
}
