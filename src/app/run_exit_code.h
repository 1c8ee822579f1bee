// The exit code (exit_codes.h) of an install run that did not install, decided in one place for
// the main dialog and the silent run.
#pragma once

#include "engine/installer.h"

// The exit code after installer.Install returned false: the one of the reason the run failed
// for; any other failure (8) when a file error (a full disk, an unreadable archive) ended the
// run or it failed without saying why.
int FailedInstallExitCode(const CInstaller& installer);
