// CRunLog and RunFailure: the plain-text account of one run of the setup program (not the
// installation log), and the kind of failure that ended a run.
#pragma once

#include <windows.h>
#include "framework/cstring.h"

// Why an install run ended without success; the application maps each kind to its exit code.
enum class RunFailure {
    none,
    cancelled,       // the user gave up where nothing had failed yet (the volume prompt)
    damagedSetup,    // the setup program's file or its script cannot be read or used
    volume,          // a continuation volume is missing, wrong or incomplete
    diskSpace,       // too little free space on a destination drive
    fileNotWritten,  // a file could not be written, or its entry is damaged
    folderNotMade,   // the destination folder could not be made, or (elevated) a folder is a link
    wrongScope,      // not for the users chosen: the product is installed for the others, or a
                     // per-user run would write into a folder of the whole machine
    filesInUse,      // files to be replaced are in use, and what holds them was not closed
    other,           // anything else (a failed entry, no work folder, an exception)
};

class CRunLog {
public:
    CRunLog() = default;
    ~CRunLog();
    CRunLog(const CRunLog&) = delete;
    CRunLog& operator=(const CRunLog&) = delete;

    // Creates the file, or empties an existing one; false (the system's error in GetError)
    // when it cannot. The file is opened without following links, and one that is a link, a
    // folder or a file of more than one name (IsLinked) is refused and left as it is: a shared
    // log folder may hold a link to any file the run's account may write.
    // With bAppend an existing file keeps what it holds and the lines follow it: the setup program
    // that starts itself elevated hands the account to that process and takes it back after.
    bool Open(const CString& strPath, bool bAppend = false);
    // Closes the file; later lines are dropped until it is opened again.
    void Close();
    DWORD GetError() const { return m_dwError; }
    bool IsLinked() const { return m_bLinked; }
    // Appends one line (line breaks inside become spaces) and hands it to the system at once,
    // so that the account stands up to the point where a run stopped. A line that cannot be
    // written is dropped: the log never fails the installation.
    void Write(const CString& strLine);

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    DWORD m_dwError = 0;
    bool m_bLinked = false;
};
