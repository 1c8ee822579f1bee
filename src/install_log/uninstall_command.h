// The uninstaller's command line, as the setup program writes it into the uninstall shortcut
// and the list of installed programs: the path of one installation log.
#pragma once

#include "framework/cstring.h"

// The log path from the program's arguments: spaces, tabs and double quotes around it are
// dropped (the uninstall shortcut passes the path unquoted; a user may quote it). Empty when
// no path was given.
CString LogPathFromArguments(const char* pszArguments);

// The full form of strPath, so that the profile functions, which look for a bare name in the
// Windows folder, and the file functions, which look in the current folder, see the same file.
CString FullPath(const CString& strPath);
