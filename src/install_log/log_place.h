// Where an installation log is taken from: by the uninstaller, the log its command line names; by
// an update, the log of the earlier installation. The uninstall shortcut lies in a writable
// folder, so a log is only trusted where the setup program writes logs: for a removal with
// administrator rights (and an update for all users) directly in the Windows folder, which users
// cannot write, as a plain file that an administrator made; for one without (and an update for
// one user) directly in that user's own setup folder (script/folders.h), whose logs can lead it
// nowhere the user could not go anyway. Either way under the name the setup program gives it.
#pragma once

#include "framework/cstring.h"

// logInWindowsFolder and logOutsideWindowsFolder name the accepted folder as an elevated removal
// has it; for one without administrator rights they mean the user's setup folder.
enum LogPlace {
    logInWindowsFolder,       // directly in the accepted folder, and no reparse point on its way
    logOutsideWindowsFolder,  // anywhere else: a sub-folder of it, a stream ("C:\Windows:x.log")
    logThroughReparsePoint,   // the log, or a folder on its way, is a link
    logNotSetupLogName,       // in the Windows folder, but not named as the setup program names logs
    logUntrustedOwner,        // the log belongs to an account that an elevated removal does not trust
};

// Whether strName is a name the setup program gives its logs (kLogFileFormat): "setup", a run
// number as it writes numbers (no sign, no leading zero), ".log"; in any letter case.
bool IsSetupLogName(const CString& strName);

// Where the log at strPath, a full path, lies, as a removal that runs elevated (bElevated) or not
// sees it. Paths are compared in their long, full form without regard to case: "..", forward
// slashes, doubled backslashes, short names and the \\?\ form are resolved first; a colon after
// the drive's names a stream. An existing log is opened without following links and judged by its
// handle: its final path, its attributes and its owner. A missing log is judged by its path (the
// removal then finds no log).
LogPlace CheckLogPlace(const CString& strPath, bool bElevated);

// The folder whose logs a removal that runs elevated (bElevated) or not accepts: the Windows
// folder, or the user's setup folder.
CString AcceptedLogFolder(bool bElevated);
