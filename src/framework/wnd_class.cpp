// AfxRegisterWndClass: window classes run by AfxWndProc, one per combination of attributes.
#include "wnd.h"

#include "wide_text.h"

CString AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    CString strName;
    strName.Format("OneSetupWnd:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                   static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    const std::wstring name = WideFromUtf8(strName.str());
    WNDCLASSW existing;
    if (GetClassInfoW(hInstance, name.c_str(), &existing))
        return strName;
    WNDCLASSW wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name.c_str();
    RegisterClassW(&wc);
    return strName;
}
