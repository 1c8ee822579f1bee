// StartProgram: CreateProcess with an absolute application name and a quoted command line.
#include "run_program.h"

#include <windows.h>
#include <vector>

#include "engine_literals.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/wide_text.h"
#include "script/folders.h"

namespace {

bool IsAbsolute(const CString& strPath)
{
    // "C:\..." or a share "\\server\...": nothing else is looked up relative to a folder.
    if (strPath.GetLength() >= 3 && strPath.GetAt(1) == ':' && (strPath.GetAt(2) == '\\' || strPath.GetAt(2) == '/'))
        return true;
    return strPath.GetLength() >= 2 && strPath.GetAt(0) == '\\' && strPath.GetAt(1) == '\\';
}

bool IsFile(const CString& strPath)
{
    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strPath).c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The form of a path CreateProcess takes: it takes no program or folder of MAX_PATH or more, in
// the \\?\ form or not, so a longer one goes by its short (8.3) form, which fits when the volume
// keeps such names. The short form stays in the \\?\ form: the plain one would be made long again.
std::wstring ProcessPath(const CString& strPath)
{
    const std::wstring path = FileSystemPath(strPath);
    const std::wstring plain = WideFromUtf8(PathFromSystem(path.c_str()).str());
    if (plain.size() < MAX_PATH)
        return plain;
    std::vector<wchar_t> buffer(path.size() + 1);
    DWORD nLength = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (nLength == 0 || nLength >= buffer.size())
        return plain;
    return std::wstring(buffer.data(), nLength);
}


}  // namespace

CString FindProgramOutsideTheRun(const CString& strProgram)
{
    if (strProgram.IsEmpty())
        return CString();
    if (IsAbsolute(strProgram))
        return IsFile(strProgram) ? strProgram : CString();
    // Only the system's own folders: SearchPath with an explicit path list looks nowhere else.
    CString strFolders = GetSystemFolder() + ";" + GetWindowsFolder();
    wchar_t buffer[MAX_PATH] = L"";
    // A list of folders, not one path: it goes to the system as it is.
    DWORD nLength = SearchPathW(WideFromUtf8(strFolders.str()).c_str(), FileSystemPath(strProgram).c_str(), L".exe",
                                MAX_PATH, buffer, nullptr);
    if (nLength == 0 || nLength >= MAX_PATH)
        return CString();
    CString strFound = Utf8FromWide(buffer);
    return IsFile(strFound) ? strFound : CString();
}

CString RunCommandLine(const CString& strPath, const CString& strArguments)
{
    return "\"" + strPath + "\"" + kRunSeparator + strArguments;
}

bool StartProgram(const CString& strProgram, bool bInstalled, const CString& strArguments)
{
    CString strPath = bInstalled ? strProgram : FindProgramOutsideTheRun(strProgram);
    if (strPath.IsEmpty())
        return false;
    CString strCommandLine = RunCommandLine(strPath, strArguments);
    // CreateProcess may write into the command line it is given.
    std::wstring wideCommandLine = WideFromUtf8(strCommandLine.str());
    std::vector<wchar_t> commandLine(wideCommandLine.c_str(), wideCommandLine.c_str() + wideCommandLine.size() + 1);
    CString strFolder = FolderOf(strPath);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const std::wstring folder = ProcessPath(strFolder);
    if (!CreateProcessW(ProcessPath(strPath).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        strFolder.IsEmpty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
