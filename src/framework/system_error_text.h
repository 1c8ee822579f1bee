// The system's description of an error, in the one form every message a user sees gives it.
#pragma once

#include <windows.h>
#include "cstring.h"

// The system's description of dwError without the line break it ends with ("Access denied.");
// "Error 5." when the system has none.
CString SystemErrorText(DWORD dwError);
