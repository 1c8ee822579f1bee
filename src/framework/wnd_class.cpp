// AfxRegisterWndClass: window classes run by AfxWndProc, one per combination of attributes.
#include "wnd.h"

CString AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInstance = GetModuleHandleA(nullptr);
    CString strName;
    strName.Format("OneSetupWnd:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                   static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASSA existing;
    if (GetClassInfoA(hInstance, strName.c_str(), &existing))
        return strName;
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = strName.c_str();
    RegisterClassA(&wc);
    return strName;
}
