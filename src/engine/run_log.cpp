// CRunLog: one line per event, written as it happens.
#include "run_log.h"

#include <string>
#include "framework/file_system_path.h"

CRunLog::~CRunLog()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

bool CRunLog::Open(const CString& strPath)
{
    // Others may read the account while the run goes on.
    m_hFile = CreateFileW(FileSystemPath(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    m_dwError = m_hFile == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return m_hFile != INVALID_HANDLE_VALUE;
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
