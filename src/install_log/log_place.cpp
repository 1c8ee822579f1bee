// Checking that an installation log lies directly in the Windows folder.
#include "log_place.h"

#include <vector>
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
    const std::wstring path = FileSystemPath(strPath);
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    for (;;) {
        DWORD nLength = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (nLength == 0)
            return strPath;
        if (nLength < buffer.size())
            return PathFromSystem(buffer.data());
        buffer.resize(nLength + 1);
    }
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
