// The backdrop: creation over the desktop and the painting of gradient and title.
#include "backdrop_wnd.h"

#include "app_literals.h"
#include "framework/paint_dc.h"
#include "framework/wide_text.h"

CBackdropWnd::CBackdropWnd(const CString& strTitle)
{
    HWND hDesktop = GetDesktopWindow();
    RECT rect;
    ::GetWindowRect(hDesktop, &rect);
    // No class cursor and no background brush: the paint handler covers every row itself.
    CString strClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    if (!CreateEx(0, strClass, nullptr, WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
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
    HFONT hFont = CreateFontW(60, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                              CLIP_CHARACTER_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_ROMAN,
                              WideFromUtf8(kTitleFontFace).c_str());
    HGDIOBJ hPreviousFont = SelectObject(dc, hFont);
    SetBkMode(dc, TRANSPARENT);
    // The shadow first, so that the white text wins where they overlap.
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 43, 33, title.c_str(), nTitleLength);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, 40, 30, title.c_str(), nTitleLength);
    SelectObject(dc, hPreviousFont);
    DeleteObject(hFont);
}
