// Checking that an installation log lies directly in the Windows folder.
#include "log_place.h"

#include <windows.h>

#include "protected_folders.h"
#include "reparse_points.h"
#include "script/folders.h"

namespace {

// The long form of an existing path ("C:\PROGRA~1\" becomes "C:\Program Files\"); strPath as it
// is when it does not exist.
CString LongPath(const CString& strPath)
{
    char buffer[MAX_PATH * 2] = "";
    DWORD nLength = GetLongPathNameA(strPath, buffer, sizeof buffer);
    if (nLength == 0 || nLength >= sizeof buffer)
        return strPath;
    return buffer;
}

}  // namespace

LogPlace CheckLogPlace(const CString& strPath)
{
    // The folder rather than the log is made long, so that a missing log is placed too.
    CString strFolder = ParentFolder(ComparablePath(strPath));
    if (strFolder.IsEmpty() || ComparablePath(LongPath(strFolder)) != ComparablePath(LongPath(GetWindowsFolder())))
        return logOutsideWindowsFolder;
    if (!ReparsePointOnPath(strPath).IsEmpty())
        return logThroughReparsePoint;
    return logInWindowsFolder;
}
