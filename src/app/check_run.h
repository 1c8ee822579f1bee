// setup /VERIFY and /REPAIR: the installed product checked against its installation log, and
// on /REPAIR what is missing or changed written again.
#pragma once

#include "command_line.h"
#include "engine/run_log.h"
#include "framework/cstring.h"

// Finds the installation of strArchive's product and checks its files and shortcuts: each one
// missing or changed goes to the run log ("Missing: path", "Changed: path"). With bRepair those
// the setup program installs are written again (nothing else is touched) and checked once more:
// what is still not whole goes to the run log as "Not repaired: path". The summary goes to a
// message box unless the run is silent. kExitInstalled when all is (or ends) whole, kExitNotWhole
// when something is not or the product is not installed, a failed repair's own code else.
int RunCheck(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog);
