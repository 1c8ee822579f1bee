// AfxMessageBox: message boxes captioned with the application name.
#pragma once

#include <windows.h>

// Shows lpszText; the owner is the application's active window, if any. Returns the
// button pressed (IDOK, ...). nIDHelp is accepted for familiarity and not used.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Shows string nIDPrompt of the program's string table (empty when it is missing).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
