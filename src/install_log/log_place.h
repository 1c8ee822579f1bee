// Where the uninstaller takes an installation log from. The uninstall shortcut lies in the user's
// writable Programs folder and the uninstaller runs with administrator rights, so a log named on
// its command line is only trusted where the setup program writes logs and users cannot: directly
// in the Windows folder.
#pragma once

#include "framework/cstring.h"

enum LogPlace {
    logInWindowsFolder,       // directly in the Windows folder, and no reparse point on its way
    logOutsideWindowsFolder,  // anywhere else, a sub-folder of the Windows folder included
    logThroughReparsePoint,   // the log, or a folder on its way, is a link
};

// Where the log at strPath, a full path, lies. Paths are compared in their long, full form
// without regard to case: "..", forward slashes, doubled backslashes and short names are resolved
// first. The log need not exist.
LogPlace CheckLogPlace(const CString& strPath);
