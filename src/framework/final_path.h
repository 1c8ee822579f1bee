// The path the system reaches through an open handle: what a name led to once it was opened, so
// that a check and the action that follows concern one file whatever the name does meanwhile.
#pragma once

#include <windows.h>

#include "cstring.h"

// The full path of the file or folder hFile, in its long form and without the \\?\ prefix; empty
// when the system cannot tell.
CString FinalPathOf(HANDLE hFile);
// The long form of an existing path ("C:\PROGRA~1\" becomes "C:\Program Files\"), links on its
// way not followed; strPath as it is when it does not exist.
CString LongPathOf(const CString& strPath);
