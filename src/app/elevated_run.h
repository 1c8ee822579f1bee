// A per-machine installation started without administrator rights: the setup program starts
// itself again through the system's consent and waits for that process, which installs.
#pragma once

#include <windows.h>

#include "command_line.h"
#include "engine/run_log.h"
#include "framework/cstring.h"

// The command line of the elevated process: /ALLUSERS /ELEVATED, the silent switch and the run
// log as given (the log quoted), and the destination (strDestFolder, empty: none) last.
CString ElevatedRunArguments(const SetupOptions& options, const CString& strDestFolder);

// The per-machine installation of strArchive by an elevated copy of the setup program, into
// strDestFolder (empty: the script's): the run log (options.strRunLog, open in pRunLog) says how
// it is started and is handed to that process while it runs. Returns its exit code; *pdwStartError
// receives the system's reason when it was not started (ERROR_CANCELLED: the consent declined).
int RunSetupElevated(const CString& strArchive, const SetupOptions& options, const CString& strDestFolder,
                     HWND hOwner, CRunLog* pRunLog, DWORD* pdwStartError);
