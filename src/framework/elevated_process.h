// Starting a program with administrator rights through the system's consent, and waiting for it.
#pragma once

#include <windows.h>

#include "cstring.h"

// Starts strProgram with strArguments through the consent ("runas", owned by hOwner), waits for
// it while the windows of this thread go on painting, and gives its exit code in *pdwExitCode.
// False when it was not started: GetLastError tells why (ERROR_CANCELLED: the consent declined).
bool RunElevatedAndWait(const CString& strProgram, const CString& strArguments, HWND hOwner, DWORD* pdwExitCode);
