// A program that starts like the setup program but leaves the DLL search as it is: the common
// controls (version 6 through its manifest), then a themed message box. The planting test shows
// with it that DLLs planted beside a program are loaded when nothing stops it.
#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    MessageBoxA(nullptr, "The DLL search is not narrowed.", "Unhardened", MB_OK);
    return 0;
}
