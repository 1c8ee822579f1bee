// CFile over POSIX file descriptors: the same contract as on Windows, so the readers
// built on it can run natively under sanitizers and fuzzers.
#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    // Closing first releases any descriptor from an earlier open; the error is reset so a reopened
    // file starts without one.
    Close();
    m_strFileName = pszFileName;
    m_error = CFileException();
    int flags = O_RDONLY;
    // The low two bits choose the access; modeRead (0) and the value 3 both open read-only.
    switch (nOpenFlags & 3) {
    case modeWrite: flags = O_WRONLY; break;
    case modeReadWrite: flags = O_RDWR; break;
    default: break;
    }
    // Creation flags apply only with modeCreate; modeCreateNew wins over modeNoTruncate, and the
    // 0644 mode matters only when a file is created.
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT | ((nOpenFlags & modeCreateNew) ? O_EXCL : (nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
    int fd = ::open(pszFileName, flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return FALSE;
    struct stat st;
    // A folder can be opened read-only on POSIX, so it is refused here as a failed open.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FALSE;
    }
    // POSIX keeps an unlinked file until its last descriptor closes.
    if (nOpenFlags & osDeleteOnClose)
        ::unlink(pszFileName);
    m_fd = fd;
    return TRUE;
}

void CFile::SetOsError(CFileException::Cause cause) const
{
    // errno is taken first, before any other call can change it; ENOSPC turns any cause into
    // diskFull, and SetError keeps only the first error.
    int error = errno;
    if (error == ENOSPC)
        cause = CFileException::diskFull;
    SetError(cause, static_cast<DWORD>(error));
}

int64_t CFile::Seek(int64_t nOffset, UINT nFrom)
{
    // Any nFrom other than end or current counts as begin.
    int whence = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    if (HasError())
        return -1;
    off_t pos = ::lseek(m_fd, static_cast<off_t>(nOffset), whence);
    if (pos < 0)
        SetOsError(CFileException::badSeek);
    return pos < 0 ? -1 : pos;
}

int64_t CFile::GetPosition() const
{
    if (HasError())
        return -1;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        SetOsError(CFileException::badSeek);
    return pos < 0 ? -1 : pos;
}

int64_t CFile::GetLength() const
{
    struct stat st;
    if (HasError())
        return -1;
    if (fstat(m_fd, &st) != 0) {
        SetOsError(CFileException::genericException);
        return -1;
    }
    return st.st_size;
}

UINT CFile::Read(void* pBuffer, UINT nCount)
{
    UINT nDone = 0;
    if (HasError())
        return 0;
    // Reads are repeated until nCount bytes arrive or the end is reached, retrying on EINTR; an
    // error discards what was already read and returns 0.
    while (nDone < nCount) {
        ssize_t n = ::read(m_fd, static_cast<char*>(pBuffer) + nDone, nCount - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetOsError(CFileException::readError);
            return 0;
        }
        if (n == 0)
            break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

bool CFile::Write(const void* pBuffer, UINT nCount)
{
    UINT nDone = 0;
    if (HasError())
        return false;
    while (nDone < nCount) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(pBuffer) + nDone, nCount - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is taken as a full disk.
        if (n <= 0) {
            SetOsError(n == 0 ? CFileException::diskFull : CFileException::writeError);
            return false;
        }
        nDone += static_cast<UINT>(n);
    }
    return true;
}

bool CFile::SetLength(int64_t nLength)
{
    if (HasError())
        return false;
    if (::ftruncate(m_fd, static_cast<off_t>(nLength)) != 0) {
        SetOsError(CFileException::writeError);
        return false;
    }
    // ftruncate leaves the offset alone, so the position is moved to the new length here.
    return Seek(nLength, begin) >= 0;
}

void CFile::Close()
{
    if (m_fd >= 0) {
        // The member is cleared before closing, so IsOpen is false from here on.
        int fd = m_fd;
        m_fd = -1;
        ::close(fd);
    }
}

bool CFile::IsOpen() const
{
    return m_fd >= 0;
}

BOOL CFile::GetStatus(const char* pszFileName, CFileStatus& rStatus)
{
    struct stat st;
    // A missing name returns FALSE and leaves rStatus as it was.
    if (::stat(pszFileName, &st) != 0)
        return FALSE;
    rStatus.m_size = st.st_size;
    rStatus.m_bFolder = S_ISDIR(st.st_mode);
    return TRUE;
}
