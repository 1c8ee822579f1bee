// Checking that an installation log lies directly in the Windows folder.
#include "log_place.h"

#include <windows.h>

#include "protected_folders.h"
#include "reparse_points.h"
#include "script/folders.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

namespace {

// The long form of an existing path ("C:\PROGRA~1\" becomes "C:\Program Files\"); strPath as it
// is when it does not exist.
CString LongPath(const CString& strPath)
{
    wchar_t buffer[MAX_PATH * 2] = L"";
    DWORD nLength = GetLongPathNameW(FileSystemPath(strPath).c_str(), buffer, MAX_PATH * 2);
    if (nLength == 0 || nLength >= MAX_PATH * 2)
        return strPath;
    return Utf8FromWide(buffer);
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
