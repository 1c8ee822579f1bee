// AfxInitCommonControls: the common controls library, loaded by name on first use.
#include "common_controls.h"

#include <windows.h>
#include <commctrl.h>

void AfxInitCommonControls()
{
    static bool bDone = false;
    if (bDone)
        return;
    bDone = true;
    // By name, not by full path: the manifest's side-by-side version is found only so, and the
    // search of this process is narrowed to the system folder (dll_search.h).
    HMODULE hModule = LoadLibraryW(L"comctl32.dll");
    if (!hModule)
        return;
    typedef BOOL(WINAPI * InitFunction)(const INITCOMMONCONTROLSEX*);
    auto pfnInit =
        reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(hModule, "InitCommonControlsEx")));
    if (!pfnInit)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    pfnInit(&controls);
}
