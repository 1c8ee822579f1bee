// Small pieces the dialog tests share: a framework-run owner window and message pumping.
#pragma once

#include <windows.h>

#include <string>
#include "framework/wnd.h"

// A visible pop-up run by the framework that counts WM_ENABLE and a test message.
class OwnerWindow : public CWnd {
public:
    static constexpr UINT kPing = WM_APP + 17;
    OwnerWindow();
    int m_nEnabled = 0;   // WM_ENABLE with TRUE
    int m_nDisabled = 0;  // WM_ENABLE with FALSE
    int m_nPings = 0;

protected:
    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
};

// Dispatches everything already queued, without waiting.
void PumpMessages();
