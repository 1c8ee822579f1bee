// The uninstaller's command line, as the setup program writes it into the uninstall shortcut
// and the list of installed programs: the path of one installation log.
#pragma once

#include "framework/cstring.h"

// The log path from the program's arguments: spaces, tabs and double quotes around it are
// dropped (the uninstall shortcut passes the path unquoted; a user may quote it). Empty when
// no path was given.
CString LogPathFromArguments(const char* pszArguments);

// The full form of strPath (a relative path taken from the current folder, as the file functions
// take it), so that the check of where a log lies judges the file that is then read.
CString FullPath(const CString& strPath);
