// Checking that an installation log lies directly in the Windows folder.
#include "log_place.h"

#include <windows.h>

#include "log_owner.h"
#include "protected_folders.h"
#include "reparse_points.h"
#include "script/folders.h"
#include "framework/file_system_path.h"
#include "framework/final_path.h"
#include "framework/folder_path.h"
#include "framework/process_token.h"
#include "framework/wide_text.h"

namespace {

// Whether strPath lies directly in strPlace.
bool InFolder(const CString& strPath, const CString& strPlace)
{
    CString strFolder = ParentFolder(ComparablePath(strPath));
    return !strFolder.IsEmpty() && ComparablePath(LongPathOf(strFolder)) == ComparablePath(LongPathOf(strPlace));
}

CString NameOf(const CString& strPath)
{
    return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

// The open log, looked at and not followed: neither read nor written through this handle, and
// others may go on reading it.
struct LogHandle {
    HANDLE h;
    explicit LogHandle(const CString& strPath)
        : h(CreateFileW(FileSystemPath(strPath).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~LogHandle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    LogHandle(const LogHandle&) = delete;
    LogHandle& operator=(const LogHandle&) = delete;
};

}  // namespace

bool IsSetupLogName(const CString& strName)
{
    const std::string& name = strName.str();
    const size_t nPrefix = 5, nSuffix = 4;  // "setup", ".log"
    if (name.size() <= nPrefix + nSuffix || CString(name.substr(0, nPrefix)).CompareNoCase("setup") != 0 ||
        CString(name.substr(name.size() - nSuffix)).CompareNoCase(".log") != 0)
        return false;
    const std::string number = name.substr(nPrefix, name.size() - nPrefix - nSuffix);
    if (number.size() > 1 && number[0] == '0')
        return false;
    for (char ch : number) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

CString AcceptedLogFolder(bool bElevated)
{
    return bElevated ? GetWindowsFolder() : GetUserSetupFolder();
}

LogPlace CheckLogPlace(const CString& strPath, bool bElevated)
{
    const CString strPlace = AcceptedLogFolder(bElevated);
    const CString strPlain = PathFromSystem(FileSystemPath(strPath).c_str());
    if (NamesStream(strPlain) || !InFolder(strPlain, strPlace))
        return logOutsideWindowsFolder;
    if (!ReparsePointOnPath(strPlain).IsEmpty())
        return logThroughReparsePoint;

    LogHandle log(strPlain);
    if (log.h == INVALID_HANDLE_VALUE)
        return IsSetupLogName(NameOf(strPlain)) ? logInWindowsFolder : logNotSetupLogName;
    // The handle tells what was opened, whatever the path's spelling or links on its way.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(log.h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return logThroughReparsePoint;
    const CString strFinal = FinalPathOf(log.h);
    if (strFinal.IsEmpty() || !InFolder(strFinal, strPlace))
        return logOutsideWindowsFolder;
    if (!IsSetupLogName(NameOf(strFinal)))
        return logNotSetupLogName;
    if (!IsTrustedLogOwner(FileOwnerSid(log.h), bElevated, ProcessUserSid()))
        return logUntrustedOwner;
    return logInWindowsFolder;
}
