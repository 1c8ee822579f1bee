// What the running process's token says about it: whether it runs elevated, and as whom.
#pragma once

#include "cstring.h"

// True when the process runs with an elevated (administrator) token.
bool IsProcessElevated();

// The SDDL string of the process user's SID ("S-1-5-21-..."); empty when it cannot be read.
CString ProcessUserSid();
