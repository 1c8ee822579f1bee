// CFile over CreateFileW and friends.
#include "file.h"

#include "file_system_path.h"

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    Close();
    m_strFileName = pszFileName;
    m_error = CFileException();

    DWORD dwAccess = GENERIC_READ;
    switch (nOpenFlags & 3) {
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
    }
    // Without a share flag the file is held exclusively, as the framework does.
    DWORD dwShare = 0;
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: dwShare = FILE_SHARE_READ; break;
    case shareDenyRead: dwShare = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: break;
    }
    DWORD dwCreation = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        dwCreation = (nOpenFlags & modeCreateNew) ? CREATE_NEW : (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    if (nOpenFlags & osRenameWhileOpen)
        dwAccess |= DELETE;
    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osDeleteOnClose) {
        dwAccess |= DELETE;
        dwFlags = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;
    }
    HANDLE h =
        CreateFileW(FileSystemPath(pszFileName).c_str(), dwAccess, dwShare, nullptr, dwCreation, dwFlags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hFile = h;
    return TRUE;
}

void CFile::SetOsError(CFileException::Cause cause) const
{
    DWORD dwError = GetLastError();
    if (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL)
        cause = CFileException::diskFull;
    SetError(cause, dwError);
}

int64_t CFile::Seek(int64_t nOffset, UINT nFrom)
{
    LARGE_INTEGER distance, result;
    distance.QuadPart = nOffset;
    DWORD dwMethod = nFrom == end ? FILE_END : nFrom == current ? FILE_CURRENT : FILE_BEGIN;
    if (HasError())
        return -1;
    if (!SetFilePointerEx(m_hFile, distance, &result, dwMethod)) {
        SetOsError(CFileException::badSeek);
        return -1;
    }
    return result.QuadPart;
}

int64_t CFile::GetPosition() const
{
    LARGE_INTEGER zero, result;
    zero.QuadPart = 0;
    if (HasError())
        return -1;
    if (!SetFilePointerEx(m_hFile, zero, &result, FILE_CURRENT)) {
        SetOsError(CFileException::badSeek);
        return -1;
    }
    return result.QuadPart;
}

int64_t CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (HasError())
        return -1;
    if (!GetFileSizeEx(m_hFile, &size)) {
        SetOsError(CFileException::genericException);
        return -1;
    }
    return size.QuadPart;
}

UINT CFile::Read(void* pBuffer, UINT nCount)
{
    DWORD dwRead = 0;
    if (HasError())
        return 0;
    if (nCount && !ReadFile(m_hFile, pBuffer, nCount, &dwRead, nullptr)) {
        SetOsError(CFileException::readError);
        return 0;
    }
    return dwRead;
}

bool CFile::Write(const void* pBuffer, UINT nCount)
{
    DWORD dwWritten = 0;
    if (HasError())
        return false;
    if (nCount && !WriteFile(m_hFile, pBuffer, nCount, &dwWritten, nullptr)) {
        SetOsError(CFileException::writeError);
        return false;
    }
    // A short write means the volume is full.
    if (dwWritten != nCount) {
        SetError(CFileException::diskFull, ERROR_DISK_FULL);
        return false;
    }
    return true;
}

bool CFile::SetLength(int64_t nLength)
{
    if (Seek(nLength, begin) < 0)
        return false;
    if (!SetEndOfFile(m_hFile)) {
        SetOsError(CFileException::writeError);
        return false;
    }
    return true;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        HANDLE h = m_hFile;
        m_hFile = INVALID_HANDLE_VALUE;
        CloseHandle(h);
    }
}

bool CFile::IsOpen() const
{
    return m_hFile != INVALID_HANDLE_VALUE;
}

BOOL CFile::GetStatus(const char* pszFileName, CFileStatus& rStatus)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(FileSystemPath(pszFileName).c_str(), GetFileExInfoStandard, &data))
        return FALSE;
    rStatus.m_size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_bFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return TRUE;
}
