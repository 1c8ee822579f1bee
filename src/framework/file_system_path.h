// The one form in which a path reaches the file-system calls.
#pragma once

#include <string>

// The UTF-16 path handed to every file-system call (CreateFileW, DeleteFileW, FindFirstFileW, ...)
// for a UTF-8 path.
std::wstring FileSystemPath(const char* pszPath);
