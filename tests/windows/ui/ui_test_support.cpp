// A framework-run owner window, message pumping and string loading for the dialog tests.
#include "ui_test_support.h"

OwnerWindow::OwnerWindow()
{
    // No parent, so this is a top-level pop-up; WS_VISIBLE shows it at once.
    CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_WINDOW)),
             "Owner", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 300, 200, nullptr, nullptr);
}

LRESULT OwnerWindow::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // A nonzero wParam means the window was enabled.
    if (nMsg == WM_ENABLE)
        ++(wParam ? m_nEnabled : m_nDisabled);
    if (nMsg == kPing)
        ++m_nPings;
    return CWnd::WindowProc(nMsg, wParam, lParam);
}

void PumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty, never blocking.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

