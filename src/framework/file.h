// CFile and CStdioFile: binary and text file access with framework-style open flags.
//
// Opening reports failure as a false result. A later positioning, read or write error is
// reported by the call's result and kept (GetError names the file and the cause); once a file
// has an error, every later read, write or positioning fails at once, so nothing goes on from
// a file in an unknown state. Open starts afresh.
#pragma once

#include <cstdint>
#include "cstring.h"
#include "exceptions.h"

struct CFileStatus {
    int64_t m_size = 0;
    bool m_bFolder = false;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // The file is deleted when it is closed, also when the process ends without closing it.
        osDeleteOnClose = 0x10000,
        // With modeCreate: only a new file; an existing one (or a link of that name) fails the open.
        modeCreateNew = 0x20000,
        // Windows: the handle may rename the file while it is open (RenameOpenFile).
        osRenameWhileOpen = 0x40000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens strFileName; false (nothing thrown) when it cannot be opened.
    virtual BOOL Open(const char* pszFileName, UINT nOpenFlags);
    // Moves the position; returns the new position from the beginning, -1 on an error.
    int64_t Seek(int64_t nOffset, UINT nFrom);
    int64_t SeekToEnd() { return Seek(0, end); }
    bool SeekToBegin() { return Seek(0, begin) >= 0; }
    // -1 on an error.
    int64_t GetPosition() const;
    int64_t GetLength() const;
    // Reads up to nCount bytes; returns how many were read (fewer at the end of the file, 0 on
    // an error).
    UINT Read(void* pBuffer, UINT nCount);
    // Writes all nCount bytes; false on an error (a short write is a full disk).
    bool Write(const void* pBuffer, UINT nCount);
    // Cuts or extends the file to nLength bytes and moves the position there; false on an error.
    bool SetLength(int64_t nLength);
    void Close();
    bool IsOpen() const;
    const CString& GetFilePath() const { return m_strFileName; }
    // The first error since the file was opened; its cause is CFileException::none while there is none.
    bool HasError() const { return m_error.m_cause != CFileException::none; }
    const CFileException& GetError() const { return m_error; }
    // Records an error the caller found in using the file (a position that cannot be right), as
    // if a call had failed.
    void SetError(CFileException::Cause cause, DWORD dwOsError) const
    {
        if (!HasError())
            m_error = CFileException(cause, m_strFileName, dwOsError);
    }
#ifdef _WIN32
    // The open file's handle, for calls the class does not wrap.
    HANDLE GetOsHandle() const { return m_hFile; }
#endif

    // Fills rStatus for an existing file or folder; false when nothing of that name exists.
    static BOOL GetStatus(const char* pszFileName, CFileStatus& rStatus);

protected:
    // Records the system's last error (a full disk as such) as the file's error.
    void SetOsError(CFileException::Cause cause) const;

    CString m_strFileName;
    mutable CFileException m_error;
#ifdef _WIN32
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

// A text file read line by line; the line end (LF or CR LF) is not kept.
class CStdioFile : public CFile {
public:
    BOOL Open(const char* pszFileName, UINT nOpenFlags) override;
    // Reads the next line into rString; FALSE at the end of the file with nothing read.
    BOOL ReadString(CString& rString);

private:
    bool FillBuffer();

    char m_buffer[512];
    UINT m_nBuffered = 0;
    UINT m_nNext = 0;
};
