// Starting the program a setup script names for the end of the installation.
#pragma once

#include "framework/cstring.h"

// Starts strProgram with strArguments, in the program's own folder. An installed file
// (bInstalled) is started by the full path the run gave it; any other value must name an
// existing file by an absolute path or be found in the system or Windows folder: it is never
// looked for in the setup program's folder or the current folder, where anyone may have put
// a file of that name. False when nothing was started.
bool StartProgram(const CString& strProgram, bool bInstalled, const CString& strArguments);

// The full path StartProgram starts for a value that no entry installed; empty when none.
CString FindProgramOutsideTheRun(const CString& strProgram);

// The command line: the path in double quotes, so that "C:\Program Files\..." can never start
// "C:\Program.exe", then the separator and the arguments.
CString RunCommandLine(const CString& strPath, const CString& strArguments);
