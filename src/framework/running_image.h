// Whether an open file is the one this program was started from.
#pragma once

#include <windows.h>

// True when hFile (opened for reading) is the very file of the running program's image: the
// system compares the file behind an image mapping of hFile with the one behind the program's
// own image, not their names. A program file can be renamed while it runs and another put in
// its place, so its name may lead to a file the system never started. False when they differ or
// the system cannot tell (hFile no program image, the comparison unavailable).
bool IsRunningImage(HANDLE hFile);
