// Reading the installation log's path from the uninstaller's command line.
#include "uninstall_command.h"

#include <cstring>
#include <windows.h>
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

namespace {

bool IsSurrounding(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '"';
}

}  // namespace

CString LogPathFromArguments(const char* pszArguments)
{
    if (!pszArguments)
        return CString();
    const char* pBegin = pszArguments;
    const char* pEnd = pszArguments + strlen(pszArguments);
    while (pBegin < pEnd && IsSurrounding(*pBegin))
        ++pBegin;
    while (pEnd > pBegin && IsSurrounding(pEnd[-1]))
        --pEnd;
    return CString(pBegin, static_cast<int>(pEnd - pBegin));
}

CString FullPath(const CString& strPath)
{
    return FullPathName(strPath);
}
