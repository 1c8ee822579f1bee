// Text measured as the control draws it: its wrapping and prefix rules, in a given font.
#include "text_fit.h"

#include <string>
#include "control_access.h"

// Static styles up to SS_RIGHT (left, centred, right text) wrap words; other static types and
// other classes are measured on one line. Edit controls and SS_NOPREFIX statics show '&' as it is,
// so DT_NOPREFIX is set for them.
SIZE TextNeeds(HWND hControl, HFONT hFont)
{
    char szClass[32] = "";
    GetClassNameA(hControl, szClass, sizeof szClass);
    LONG_PTR style = GetWindowLongPtrA(hControl, GWL_STYLE);
    bool bStatic = lstrcmpiA(szClass, "Static") == 0;
    UINT nFlags = DT_CALCRECT | DT_EXPANDTABS;
    if (bStatic && (style & SS_TYPEMASK) <= SS_RIGHT)
        nFlags |= DT_WORDBREAK;
    else
        nFlags |= DT_SINGLELINE;
    if ((bStatic && (style & SS_NOPREFIX)) || lstrcmpiA(szClass, "Edit") == 0)
        nFlags |= DT_NOPREFIX;
    RECT room;
    GetClientRect(hControl, &room);
    const std::wstring text = WideWindowText(hControl);
    HDC hScreen = GetDC(nullptr);
    HGDIOBJ hPrevious = SelectObject(hScreen, hFont);
    // The width comes from the client area and the height starts at zero; DT_CALCRECT sets the
    // bottom (and, for one line, the right edge) to what the text needs.
    RECT measured = {0, 0, room.right, 0};
    // An empty control is measured as "Ag", so it still needs the height of one line.
    DrawTextW(hScreen, text.empty() ? L"Ag" : text.c_str(), -1, &measured, nFlags);
    SelectObject(hScreen, hPrevious);
    ReleaseDC(nullptr, hScreen);
    return SIZE{measured.right - measured.left, measured.bottom - measured.top};
}

SIZE DialogBaseUnits(HFONT hFont)
{
    HDC hScreen = GetDC(nullptr);
    HGDIOBJ hPrevious = SelectObject(hScreen, hFont);
    TEXTMETRICA metrics = {};
    SIZE letters = {};
    GetTextMetricsA(hScreen, &metrics);
    GetTextExtentPoint32A(hScreen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(hScreen, hPrevious);
    ReleaseDC(nullptr, hScreen);
    // 52 letters divided by 26 gives twice the average width, and (x+1)/2 rounds it: cx 390 gives
    // 15 and then 8; cx 364 gives 14 and then 7.
    return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}
