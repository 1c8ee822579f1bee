// Driving uninst.exe through its real windows: message boxes are found by their text control.
#include "uninstaller_run.h"

#include <cstring>
#include <stdexcept>
#include <windows.h>
#include "res/resource.h"
#include "support/win32/program_texts.h"

namespace {

// The control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;
// Only a guard against a hung program; a run takes a second or two.
constexpr DWORD kHangGuardMs = 120000;

std::string WindowText(HWND hWnd)
{
    char buffer[8192] = "";
    SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    return buffer;
}

struct Search {
    DWORD dwProcessId;
    HWND hFound;
};

BOOL CALLBACK FindMessageBox(HWND hWnd, LPARAM lParam)
{
    Search* pSearch = reinterpret_cast<Search*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    char className[64] = "";
    GetClassNameA(hWnd, className, sizeof className);
    if (dwProcessId == pSearch->dwProcessId && IsWindowVisible(hWnd) && strcmp(className, "#32770") == 0 &&
        (GetDlgItem(hWnd, kMessageBoxTextId) || GetDlgItem(hWnd, IDC_IN_USE_LIST))) {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Waits a moment for the program to end; false once it has. A program that neither ends nor
// shows anything for kHangGuardMs is ended, and the run fails.
bool StillRunning(const PROCESS_INFORMATION& process, DWORD dwStart, const std::string& program)
{
    if (WaitForSingleObject(process.hProcess, 20) != WAIT_TIMEOUT)
        return false;
    if (GetTickCount() - dwStart > kHangGuardMs) {
        TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        throw std::runtime_error(program + " did not end");
    }
    return true;
}

void Press(HWND hBox, int nButton)
{
    PostMessageA(hBox, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hBox, nButton)));
}

}  // namespace

std::string UninstallerPath()
{
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("ONESETUP_TEST_PROGRAMS", folder, MAX_PATH))
        throw std::runtime_error("ONESETUP_TEST_PROGRAMS is not set: the test does not know where uninst.exe is");
    return std::string(folder) + "\\uninst.exe";
}

std::string UninstallerText(unsigned nId)
{
    HMODULE hModule = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hModule)
        throw std::runtime_error("cannot load the strings of " + UninstallerPath());
    std::string text = ProgramText(hModule, nId);
    FreeLibrary(hModule);
    return text;
}

UninstallerRun RunUninstaller(const std::string& program, const std::string& arguments, bool bConfirm)
{
    std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start " + program);
    CloseHandle(process.hThread);

    UninstallerRun run = {};
    DWORD dwStart = GetTickCount();
    while (StillRunning(process, dwStart, program)) {
        Search search = {process.dwProcessId, nullptr};
        EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&search));
        if (!search.hFound)
            continue;
        HWND hBox = search.hFound;
        const bool bFilesInUse = GetDlgItem(hBox, IDC_IN_USE_LIST) != nullptr;
        ShownMessage message = {WindowText(hBox),
                                WindowText(GetDlgItem(hBox, bFilesInUse ? IDC_IN_USE_LIST : kMessageBoxTextId)),
                                GetDlgItem(hBox, IDYES) != nullptr};
        run.messages.push_back(message);
        Press(hBox, bFilesInUse ? IDC_IN_USE_CLOSE : message.bQuestion ? (bConfirm ? IDYES : IDNO) : IDOK);
        // Wait for this box to go, so that it is not read twice.
        while (IsWindow(hBox) && StillRunning(process, dwStart, program)) {
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    return run;
}
