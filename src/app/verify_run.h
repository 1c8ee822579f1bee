// setup /VERIFY: the installed product checked against its installation log, nothing installed.
#pragma once

#include "command_line.h"
#include "engine/run_log.h"
#include "framework/cstring.h"

// Finds the installation of strArchive's product and checks its files and shortcuts: each one
// missing or changed goes to the run log ("Missing: path", "Changed: path"), the summary to a
// message box unless the run is silent. kExitInstalled when all is whole, kExitNotWhole when
// something is not or the product is not installed.
int RunVerification(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog);
