// CDialogScale: a dialog's font and controls at the DPI of its monitor.
//
// The dialog manager lays a template out once, from the font it makes for one DPI (the
// window's on Windows 10, else the system's). When the window's DPI differs then or changes
// later (another monitor, another scale), the font is made anew from the template's point size
// and every control's edges are scaled by the change of the font's dialog base units, so the
// dialog looks as the dialog manager would have laid it out at the new DPI, and controls that
// the program moved keep their place relative to the others.
#pragma once

#include <windows.h>

class CDialogScale {
public:
    CDialogScale() = default;
    ~CDialogScale() { Release(); }
    CDialogScale(const CDialogScale&) = delete;
    CDialogScale& operator=(const CDialogScale&) = delete;

    // At WM_INITDIALOG: learns the template's font size and the DPI it was laid out for, and
    // scales to the window's DPI when that differs. A character set other than DEFAULT_CHARSET
    // makes the font anew in it (one whose face covers the texts' script) and lays the dialog out
    // for that font's base units, as the dialog manager would have; the dialog manager itself
    // does not take a template's character set everywhere.
    void Start(HWND hDlg, UINT nIDTemplate, BYTE nCharset = DEFAULT_CHARSET);
    // Font, controls and window to nDpi; the window takes pSuggested's place (WM_DPICHANGED's)
    // or, without it, keeps its centre.
    void ScaleTo(UINT nDpi, const RECT* pSuggested);
    // The DPI the dialog is laid out for now.
    UINT GetDpi() const { return m_nDpi; }
    // Deletes the font made here; at WM_NCDESTROY, when the controls that used it are gone.
    void Release();

private:
    HWND m_hDlg = nullptr;
    int m_nPoints = 0;  // the template's font size; 0: the template names no font
    UINT m_nDpi = 0;
    BYTE m_nCharset = DEFAULT_CHARSET;
    HFONT m_hFont = nullptr;  // made here for m_nDpi; NULL: the dialog manager's
};
