// The framework's error descriptions: each one knows how to describe itself to the user.
#pragma once

#include <cstdint>
#include "cstring.h"

class CException {
public:
    virtual ~CException() = default;
    // A sentence for the user, naming the file and the cause where there is one.
    virtual CString GetErrorMessage() const = 0;
};

// What went wrong with a file: the kind of operation, the file, and the system's error.
class CFileException : public CException {
public:
    enum Cause { none, genericException, badSeek, readError, writeError, diskFull, endOfFile };

    CFileException() = default;
    CFileException(Cause cause, const CString& strFileName, DWORD dwOsError)
        : m_cause(cause), m_strFileName(strFileName), m_dwOsError(dwOsError) {}

    CString GetErrorMessage() const override;
    Cause m_cause = none;
    CString m_strFileName;
    DWORD m_dwOsError = 0;
};
