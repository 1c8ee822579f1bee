// RunElevatedAndWait: ShellExecuteEx with the consent verb, then a wait that dispatches messages.
#include "elevated_process.h"

#include <shellapi.h>

#include "wide_text.h"

namespace {

constexpr const wchar_t kConsentVerb[] = L"runas";

// Waits for hProcess; messages for this thread's windows (the backdrop, a hidden dialog) are
// dispatched meanwhile, so that they paint and the system does not take them for hung.
void WaitPumping(HANDLE hProcess)
{
    for (;;) {
        DWORD dwResult = MsgWaitForMultipleObjects(1, &hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (dwResult != WAIT_OBJECT_0 + 1)
            return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

bool RunElevatedAndWait(const CString& strProgram, const CString& strArguments, HWND hOwner, DWORD* pdwExitCode)
{
    const std::wstring program = WideFromUtf8(strProgram.str());
    const std::wstring arguments = WideFromUtf8(strArguments.str());
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = hOwner;
    info.lpVerb = kConsentVerb;
    info.lpFile = program.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return false;
    if (!info.hProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    WaitPumping(info.hProcess);
    BOOL bExitCode = GetExitCodeProcess(info.hProcess, pdwExitCode);
    DWORD dwError = GetLastError();
    CloseHandle(info.hProcess);
    SetLastError(dwError);
    return bExitCode != FALSE;
}
