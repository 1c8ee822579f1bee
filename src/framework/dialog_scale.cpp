// Scaling a dialog to another DPI: the template's font size, the base units of a font, and the
// controls' edges.
#include "dialog_scale.h"

#include "resources.h"
#include "window_dpi.h"

namespace {

// Skips a menu or class field of a dialog template (none, an ordinal, or a string).
const WORD* SkipNameOrOrdinal(const WORD* p)
{
    if (*p == 0x0000)
        return p + 1;
    if (*p == 0xFFFF)
        return p + 2;
    while (*p++) {
    }
    return p;
}

// The font size in points that a dialog template names (DS_SETFONT), or 0.
int TemplatePointSize(UINT nIDTemplate)
{
    HINSTANCE hInstance = AfxGetResourceHandle();
    HRSRC hResource = FindResourceW(hInstance, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL hLoaded = hResource ? LoadResource(hInstance, hResource) : nullptr;
    const auto* p = static_cast<const WORD*>(hLoaded ? LockResource(hLoaded) : nullptr);
    if (!p)
        return 0;
    // DLGTEMPLATEEX (version 1, signature 0xFFFF): style at byte 12, header of 26 bytes;
    // DLGTEMPLATE: style at byte 0, header of 18 bytes.
    bool bExtended = p[0] == 1 && p[1] == 0xFFFF;
    DWORD dwStyle = bExtended ? MAKELONG(p[6], p[7]) : MAKELONG(p[0], p[1]);
    if (!(dwStyle & DS_SETFONT))
        return 0;
    p = SkipNameOrOrdinal(SkipNameOrOrdinal(p + (bExtended ? 13 : 9)));  // menu, class
    while (*p++) {  // caption
    }
    return *p;
}

// The dialog base units of a font, as the dialog manager takes them: the average width of the
// Latin letters and the character height.
SIZE BaseUnits(HFONT hFont)
{
    SIZE units = {4, 8};  // the system font's, if the screen cannot be measured
    HDC hScreen = GetDC(nullptr);
    if (!hScreen)
        return units;
    HGDIOBJ hPrevious = SelectObject(hScreen, hFont);
    TEXTMETRICW metrics;
    SIZE letters;
    if (GetTextMetricsW(hScreen, &metrics) &&
        GetTextExtentPoint32W(hScreen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters)) {
        units.cx = (letters.cx / 26 + 1) / 2;
        units.cy = metrics.tmHeight;
    }
    SelectObject(hScreen, hPrevious);
    ReleaseDC(nullptr, hScreen);
    return units;
}

HFONT DialogFont(HWND hDlg)
{
    return reinterpret_cast<HFONT>(SendMessageW(hDlg, WM_GETFONT, 0, 0));
}

}  // namespace

void CDialogScale::Start(HWND hDlg, UINT nIDTemplate, BYTE nCharset)
{
    m_hDlg = hDlg;
    m_nCharset = nCharset;
    m_nPoints = TemplatePointSize(nIDTemplate);
    UINT nWindowDpi = AfxGetWindowDpi(hDlg);
    AfxTakeOverDialogDpiChanges(hDlg);
    // The dialog manager made its font for the window's DPI where it knows it, else for the
    // system's: the font's height tells which.
    LOGFONTW font;
    bool bWindowDpiFont = m_nPoints && GetObjectW(DialogFont(hDlg), sizeof font, &font) == sizeof font &&
                          font.lfHeight == -MulDiv(m_nPoints, static_cast<int>(nWindowDpi), 72);
    m_nDpi = bWindowDpiFont ? nWindowDpi : AfxGetSystemDpi();
    ScaleTo(nWindowDpi, nullptr);
}

void CDialogScale::ScaleTo(UINT nDpi, const RECT* pSuggested)
{
    if (!m_hDlg || !m_nPoints)
        return;
    HFONT hOldFont = m_hFont ? m_hFont : DialogFont(m_hDlg);
    LOGFONTW font;
    if (GetObjectW(hOldFont, sizeof font, &font) != sizeof font || (nDpi == m_nDpi && font.lfCharSet == m_nCharset))
        return;
    font.lfHeight = -MulDiv(m_nPoints, static_cast<int>(nDpi), 72);
    font.lfCharSet = m_nCharset;
    HFONT hNewFont = CreateFontIndirectW(&font);
    if (!hNewFont)
        return;
    SIZE from = BaseUnits(hOldFont), to = BaseUnits(hNewFont);
    auto scaleX = [&](LONG x) { return MulDiv(x, to.cx, from.cx); };
    auto scaleY = [&](LONG y) { return MulDiv(y, to.cy, from.cy); };

    for (HWND hChild = GetWindow(m_hDlg, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(hChild, &rect);
        MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&rect), 2);
        int x = scaleX(rect.left), y = scaleY(rect.top);
        SetWindowPos(hChild, nullptr, x, y, scaleX(rect.right) - x, scaleY(rect.bottom) - y,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(hNewFont), FALSE);
    }

    // The frame around the client area: as it is now, then corrected once by what the window
    // shows, since its width changes with the DPI where the system scales the frame too.
    RECT client, window;
    GetClientRect(m_hDlg, &client);
    GetWindowRect(m_hDlg, &window);
    const LONG cxClient = scaleX(client.right), cyClient = scaleY(client.bottom);
    int cx = cxClient + (window.right - window.left) - client.right;
    int cy = cyClient + (window.bottom - window.top) - client.bottom;
    int x = pSuggested ? pSuggested->left : (window.left + window.right - cx) / 2;
    int y = pSuggested ? pSuggested->top : (window.top + window.bottom - cy) / 2;
    SetWindowPos(m_hDlg, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(m_hDlg, &client);
    if (client.right != cxClient || client.bottom != cyClient)
        SetWindowPos(m_hDlg, nullptr, 0, 0, cx + cxClient - client.right, cy + cyClient - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hDlg, nullptr, TRUE);

    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hNewFont;
    m_nDpi = nDpi;
}

void CDialogScale::Release()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    m_hDlg = nullptr;
}
