// The backdrop: creation over the desktop and the painting of gradient and title.
#include "backdrop_wnd.h"

#include "app_literals.h"
#include "framework/paint_dc.h"
#include "framework/translation.h"
#include "framework/wide_text.h"
#include "framework/window_dpi.h"

namespace {

// The title at 100% scale: its height, its place and its shadow's offset, in pixels.
constexpr int kTitleHeight = 60;
constexpr int kTitleLeft = 40;
constexpr int kTitleTop = 30;
constexpr int kShadowOffset = 3;

}  // namespace

CBackdropWnd::CBackdropWnd(const CString& strTitle)
{
    HWND hDesktop = GetDesktopWindow();
    RECT rect;
    ::GetWindowRect(hDesktop, &rect);
    // No class cursor and no background brush: the paint handler covers every row itself.
    CString strClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    // Mirrored for a language written right to left: the title then stands at the right.
    if (!CreateEx(IsRightToLeftLanguage() ? WS_EX_LAYOUTRTL : 0, strClass, nullptr, WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, hDesktop, nullptr))
        return;
    SetWindowText(strTitle);
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    ShowWindow(SW_SHOWNORMAL);
}

void CBackdropWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT rect;
    GetWindowRect(&rect);
    int nWidth = rect.right - rect.left;
    int nHeight = rect.bottom - rect.top;
    int nDivisor = nHeight >= 1 ? nHeight : 1;

    // One brush per row, from blue 252 at the top to almost black at the bottom.
    for (int y = rect.top; y < rect.bottom; ++y) {
        int q = ((rect.top - y) * 252) / nDivisor;
        BYTE blue = static_cast<BYTE>((q - 4) & 0xFF);
        HBRUSH hBrush = CreateSolidBrush(RGB(0, 0, blue));
        RECT row = {0, y - rect.top, nWidth, y - rect.top + 1};
        FillRect(dc, &row, hBrush);
        DeleteObject(hBrush);
    }

    CString strTitle;
    GetWindowText(strTitle);
    const std::wstring title = WideFromUtf8(strTitle.str());
    const int nTitleLength = static_cast<int>(title.size());
    const UINT nDpi = AfxGetWindowDpi(m_hWnd);
    auto scaled = [nDpi](int n) { return AfxScaleToDpi(n, nDpi); };
    // A title in the language's own script (Title.ja=) needs a face that covers it.
    const BYTE nCharset = ScriptCharset() == DEFAULT_CHARSET ? ANSI_CHARSET : ScriptCharset();
    HFONT hFont = CreateFontW(scaled(kTitleHeight), 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, nCharset, OUT_TT_PRECIS,
                              CLIP_CHARACTER_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_ROMAN,
                              WideFromUtf8(kTitleFontFace).c_str());
    HGDIOBJ hPreviousFont = SelectObject(dc, hFont);
    SetBkMode(dc, TRANSPARENT);
    // The shadow first, so that the white text wins where they overlap.
    SetTextColor(dc, RGB(0, 0, 0));
    const int x = scaled(kTitleLeft), y = scaled(kTitleTop), shadow = scaled(kShadowOffset);
    TextOutW(dc, x + shadow, y + shadow, title.c_str(), nTitleLength);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, x, y, title.c_str(), nTitleLength);
    SelectObject(dc, hPreviousFont);
    DeleteObject(hFont);
}

void CBackdropWnd::OnDpiChanged(UINT, const RECT*)
{
    // The system suggests the window's size scaled; a backdrop stays the size of its monitor.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor))
        ::SetWindowPos(m_hWnd, nullptr, monitor.rcMonitor.left, monitor.rcMonitor.top,
                       monitor.rcMonitor.right - monitor.rcMonitor.left,
                       monitor.rcMonitor.bottom - monitor.rcMonitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, FALSE);
}
