// CBackdropWnd: the full-screen blue gradient with the setup title behind the setup dialogs.
// The title's font and place are given at 100% scale and drawn at the DPI of the monitor.
#pragma once

#include "framework/wnd.h"

class CBackdropWnd : public CWnd {
public:
    // Creates, titles, raises and shows the window over the whole desktop. When creation
    // fails the object simply has no window.
    explicit CBackdropWnd(const CString& strTitle);
    ~CBackdropWnd() override = default;

protected:
    // Paints every pixel row of the gradient, then the window text as a shadowed title.
    void OnPaint() override;
    // Covers its monitor again and draws the title for the new DPI.
    void OnDpiChanged(UINT nDpi, const RECT* pSuggested) override;
};
