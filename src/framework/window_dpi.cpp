// DPI look-ups through the newest call the system has.
#include "window_dpi.h"

#include "dll_search.h"

namespace {

// The address of a user32 function, or NULL on a system without it.
template <typename Function>
Function User32Function(const char* pszName)
{
    HMODULE hUser32 = GetModuleHandleW(L"user32.dll");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(hUser32, pszName)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);

// Windows 8.1's per-monitor DPI (shcore.dll, MDT_EFFECTIVE_DPI), for systems before
// GetDpiForWindow; 0 where it is missing too.
UINT MonitorDpi(HWND hWnd)
{
    static auto pGetDpiForMonitor = [] {
        HMODULE hShcore = AfxLoadSystemLibrary(L"shcore.dll");
        return hShcore ? reinterpret_cast<GetDpiForMonitorFn>(
                             reinterpret_cast<void*>(GetProcAddress(hShcore, "GetDpiForMonitor")))
                       : nullptr;
    }();
    UINT nDpiX = 0, nDpiY = 0;
    if (!pGetDpiForMonitor ||
        FAILED(pGetDpiForMonitor(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), 0, &nDpiX, &nDpiY)))
        return 0;
    return nDpiY;
}

}  // namespace

UINT AfxGetSystemDpi()
{
    HDC hScreen = GetDC(nullptr);
    int nDpi = hScreen ? GetDeviceCaps(hScreen, LOGPIXELSY) : 0;
    if (hScreen)
        ReleaseDC(nullptr, hScreen);
    return nDpi > 0 ? static_cast<UINT>(nDpi) : kDefaultDpi;
}

UINT AfxGetWindowDpi(HWND hWnd)
{
    static auto pGetDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    UINT nDpi = pGetDpiForWindow ? pGetDpiForWindow(hWnd) : MonitorDpi(hWnd);
    return nDpi ? nDpi : AfxGetSystemDpi();
}

int AfxGetSystemMetricForDpi(int nIndex, UINT nDpi)
{
    static auto pGetSystemMetricsForDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (pGetSystemMetricsForDpi)
        return pGetSystemMetricsForDpi(nIndex, nDpi);
    return MulDiv(GetSystemMetrics(nIndex), static_cast<int>(nDpi), static_cast<int>(AfxGetSystemDpi()));
}

void AfxTakeOverDialogDpiChanges(HWND hDlg)
{
    static auto pSetBehavior = User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    if (pSetBehavior)
        pSetBehavior(hDlg, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}
