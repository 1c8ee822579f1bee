// The end of a program that cannot go on: memory is exhausted, or the standard library reports
// an impossible size or position. The programs are built without C++ exceptions, so these are
// the only errors that do not come back as a result; they end the process at once.
#pragma once

#include <windows.h>

// Tells pszText the program's way (by default a message box captioned with the application's
// name) and ends the process with the exit code set below (1 by default). What must not outlive
// the program is undone first (see AfxSetFatalCleanup). An error met while telling ends the
// process without a word.
[[noreturn]] void AfxFatalError(const char* pszText);

// The program's way of telling a fatal error (nullptr: the message box) and its exit code then.
void AfxSetFatalErrorHandling(void (*pfnReport)(const char* pszText), UINT nExitCode);

// Something to undo before a fatal end, such as a file half-written under a temporary name; one
// at a time, replaced by the next call, nullptr for none.
void AfxSetFatalCleanup(void (*pfnCleanup)(void* pContext), void* pContext);
