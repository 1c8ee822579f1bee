// CWorkFolder: the install run's private folder for the files it assembles, gone when the run ends.
#pragma once

#include <windows.h>
#include "framework/cstring.h"
#include "framework/process_token.h"
#include "framework/random_name.h"

class CWorkFolder {
public:
    CWorkFolder() = default;
    // Removes the folder: the run ends the same way on success, failure, Cancel and exception.
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // Makes a new folder with an unpredictable name under strParent (which ends in a backslash):
    // created exclusively, so a name that exists already is never used (another is drawn);
    // only the user, Administrators and SYSTEM may enter it; and it is held open without delete
    // sharing, so nobody can rename, delete or replace it while the run lasts. False when no
    // such folder could be made, or what was made is a reparse point.
    bool Create(const CString& strParent);
    // The folder with its final backslash; empty before Create succeeded.
    const CString& GetPath() const { return m_strPath; }
    // Deletes the files the run left in the folder, then the folder.
    void Remove();

private:
    CString m_strPath;
    HANDLE m_hFolder = INVALID_HANDLE_VALUE;
};

// Where work folders go: the system's own temporary folder (%WINDIR%\SystemTemp, which only
// administrators and SYSTEM may enter) for an elevated run when the system has one, else the
// user's temporary folder. Ends in a backslash.
CString GetWorkFolderParent(bool bElevated);

// The access list of a work folder, in the system's SDDL notation: full control for SYSTEM,
// Administrators and the process user, inherited by everything inside, and nothing inherited
// from the parent (the user's temporary folder may be open to others). Empty when the user's
// SID cannot be read.
CString PrivateFolderSddl();

// A fresh name for a work folder: NewWorkFolderName (framework/random_name.h).
// Whether the process runs elevated: IsProcessElevated (framework/process_token.h).
