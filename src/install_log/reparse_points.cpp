// Finding reparse points on a path, one folder after the other from its root down.
#include "reparse_points.h"

#include <windows.h>
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

int PathRootLength(const CString& strFull)
{
    if (strFull.GetLength() >= 3 && strFull.GetAt(1) == ':' && strFull.GetAt(2) == '\\')
        return 3;
    if (strFull.Left(2) != "\\\\")
        return 0;
    int nServerEnd = strFull.Find('\\', 2);
    int nShareEnd = nServerEnd < 0 ? -1 : strFull.Find('\\', nServerEnd + 1);
    // A share path without a backslash after its share name, such as "\\srv\sh", counts as all
    // root, so nothing in it is checked; for "\\srv\sh\a" the result is 9.
    return nShareEnd < 0 ? strFull.GetLength() : nShareEnd + 1;
}

CString ReparsePointOnPath(const CString& strPath)
{
    CString strFull = FullPathName(strPath);
    int nRoot = PathRootLength(strFull);
    int nEnd = strFull.GetLength();
    // Trailing backslashes are trimmed but never into the root, so "C:\" stays whole and no part
    // is left to check.
    while (nEnd > nRoot && strFull.GetAt(nEnd - 1) == '\\')
        --nEnd;
    strFull = strFull.Left(nEnd);
    // Each pass checks the prefix up to the next backslash; setting nPos to that backslash lets
    // the loop's increment step past it.
    for (int nPos = nRoot; nPos < nEnd; ++nPos) {
        int nSlash = strFull.Find('\\', nPos);
        CString strPart = strFull.Left(nSlash < 0 ? nEnd : nSlash);
        // A doubled backslash names no part of its own.
        if (nSlash == nPos)
            continue;
        DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strPart).c_str());
        // A missing part ends the search with no reparse point found.
        if (dwAttributes == INVALID_FILE_ATTRIBUTES)
            return CString();
        if (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return strPart;
        if (nSlash < 0)
            break;
        nPos = nSlash;
    }
    return CString();
}
