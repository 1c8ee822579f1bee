// The one form in which a path reaches the file-system calls, and the way back from it.
#pragma once

#include <string>
#include "cstring.h"

// The UTF-16 path handed to every file-system call (CreateFileW, DeleteFileW, FindFirstFileW, ...)
// for a UTF-8 path. A full path ("C:\..." or "\\server\share\...") of kLongPathLength UTF-16
// units or more comes in the \\?\ form ("\\?\C:\...", "\\?\UNC\server\share\..."), which the
// system takes without a length limit; since that form takes every character literally, the
// path is first made full by the system ("/" becomes "\", "." and ".." go). Shorter paths,
// relative ones and those already in a system form (\\?\, \\.\, \??\) come unchanged.
std::wstring FileSystemPath(const char* pszPath);

// Below this many UTF-16 units a full path is handed over as it is: the length at which the
// system stops making folders (MAX_PATH less room for a file name of 8 + 3).
constexpr size_t kLongPathLength = 260 - 12;

// The UTF-8 form of a path the system returned: the \\?\ form loses its prefix ("\\?\C:\..."
// becomes "C:\...", "\\?\UNC\server\..." becomes "\\server\...").
CString PathFromSystem(const wchar_t* pszPath);

// The longest path the system takes, in UTF-16 units with the terminator (the \\?\ form's limit).
constexpr size_t kLongestPath = 32768;

// The full path of the running program's own file, of any length.
CString ProgramFilePath();

// The full path of pszPath (a relative one counts from the current folder), of any length; the
// path as it is when the system cannot make it full.
CString FullPathName(const char* pszPath);
