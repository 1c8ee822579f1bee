// FileSystemPath: every path the program hands to the file system passes here.
#include "file_system_path.h"

#include "wide_text.h"

std::wstring FileSystemPath(const char* pszPath)
{
    return WideFromUtf8(pszPath);
}
