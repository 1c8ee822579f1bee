// CIniFile: reads and writes one INI file through the Windows profile functions.
// It caches nothing: every call goes to the file (through the system's profile cache).
#pragma once

#include "framework/cstring.h"
#include "framework/object.h"

class CIniFile : public CObject {
public:
    explicit CIniFile(const CString& strPath);
    // Flushes the system's cached copy of the file.
    ~CIniFile() override;

    BOOL SetPath(const CString& strPath);
    const CString& GetPath() const { return m_strPath; }

    // The value (at most 511 characters), or strDefault when the file, section or key is missing.
    CString GetString(const CString& strSection, const CString& strKey, const CString& strDefault) const;
    // The value as the profile functions parse it, or nDefault.
    int GetInt(const CString& strSection, const CString& strKey, int nDefault) const;
    // Creates the file, section and key as needed; the platform's result.
    BOOL WriteString(const CString& strSection, const CString& strKey, const CString& strValue);
    // GetInt clamped to nMin..nMax, the upper bound applied last.
    int GetIntInRange(const CString& strSection, const CString& strKey, int nDefault, int nMin, int nMax) const;
    // 1 for a stored value of 1 or more, 0 for 0 or less; a nonzero default counts as 1.
    BOOL GetBool(const CString& strSection, const CString& strKey, BOOL bDefault) const;
    // Writes the system's cached copy of the file to disk.
    BOOL Flush();

private:
    CString m_strPath;
};
