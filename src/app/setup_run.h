// The whole run of the setup program after its command line is read: the usage, the run log,
// then the silent installation or the backdrop with the main dialog; the exit code.
#pragma once

#include "command_line.h"
#include "engine/run_log.h"
#include "framework/cstring.h"

// Runs the setup program strArchive as options say and returns its exit code. Interactive runs
// show the backdrop (the application's main window while it lasts) and the main dialog.
int RunSetupProgram(const CString& strArchive, const SetupOptions& options);

// The installation without any window, into options' folder or the script's.
int RunSilently(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog);

// The installation without the main dialog: silent, or with its progress and messages in the
// process a setup program started elevated (options.bRelaunched). The script's InstallFor= and
// the command line decide for whom; a per-machine run without administrator rights is handed to
// an elevated copy of the setup program (elevated_run.h).
int RunWithoutMainDialog(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog);

// The message for a command line that asks for a scope the script does not allow.
CString ScopeNotAllowedText(ScopeRequest request);
