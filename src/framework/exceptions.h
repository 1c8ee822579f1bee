// The framework's exceptions: each one knows how to describe itself to the user.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include "cstring.h"

class CException : public std::exception {
public:
    // A sentence for the user, naming the file and the cause where there is one.
    virtual CString GetErrorMessage() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

class CFileException : public CException {
public:
    enum Cause { none, genericException, badSeek, readError, writeError, diskFull, endOfFile };

    CFileException(Cause cause, const CString& strFileName, DWORD dwOsError)
        : m_cause(cause), m_strFileName(strFileName), m_dwOsError(dwOsError) {}

    CString GetErrorMessage() const override;
    Cause m_cause;
    CString m_strFileName;
    DWORD m_dwOsError;
};

class CMemoryException : public CException {
public:
    CMemoryException(const CString& strWhat, uint64_t nBytes) : m_strWhat(strWhat), m_nBytes(nBytes) {}
    CString GetErrorMessage() const override;
    CString m_strWhat;
    uint64_t m_nBytes;
};
