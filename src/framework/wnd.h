// CWnd: a window and the object that runs it.
//
// A window created through this framework (CreateEx with a class from AfxRegisterWndClass,
// or a CDialog) keeps a pointer to its object in its user data (GWLP_USERDATA), put there
// from the creation parameter; the window procedure routes each message through one
// virtual switch (WindowProc) to the On... handlers. There is no handle map: FromHandle
// finds only windows run by this framework. A CWnd can also be attached to a window it does
// not run (a dialog's control); it then never destroys it.
//
// No C++ exception crosses a window procedure: what a handler throws is reported in a
// message box (AfxReportCurrentException) after the message's default processing, and the
// program goes on.
#pragma once

#include <windows.h>
#include "cstring.h"

class CWnd {
public:
    CWnd() = default;
    // Destroys the window this object runs; an attached window is only forgotten.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The object that runs hWnd, or NULL for a window not created through this framework.
    static CWnd* FromHandle(HWND hWnd);
    // The window that should own a dialog or message box: pParent's top-level window or,
    // without pParent, the last active pop-up of the application's main window (with no main
    // window, of the thread's active window). NULL when there is none or it is not run by
    // this framework.
    static CWnd* GetSafeOwner(CWnd* pParent);

    // Creates a window of a class registered with AfxRegisterWndClass; FALSE on failure.
    BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, int x,
                  int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu);
    virtual BOOL DestroyWindow();
    // Binds this object to a window it does not run, such as a dialog's control.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    void SetWindowText(const char* lpszText);
    void GetWindowText(CString& rString) const;
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    void SetDlgItemText(int nID, const char* lpszText);
    void GetDlgItemText(int nID, CString& rString) const;
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return m_hWnd && ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void InvalidateRect(const RECT* pRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, pRect, bErase); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetWindowRect(RECT* pRect) const { ::GetWindowRect(m_hWnd, pRect); }
    void GetClientRect(RECT* pRect) const { ::GetClientRect(m_hWnd, pRect); }
    // Sends a message; a CWnd without a window sends nothing and gets 0.
    LRESULT SendMessage(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // SetWindowPos's "insert after" for the top of the Z order.
    static const CWnd wndTop;

    HWND m_hWnd = nullptr;

protected:
    // The one switch from messages to handlers; unrouted messages get DefWindowProc.
    virtual LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // The system's processing of a message (for a dialog: the dialog manager's).
    virtual LRESULT DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled now.
    LRESULT Default();

    // WM_PAINT; the default paints nothing of its own.
    virtual void OnPaint();
    // WM_COMMAND; TRUE when handled, FALSE for the default processing.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_QUERYDRAGICON: the cursor shown while a minimised window is dragged.
    virtual HCURSOR OnQueryDragIcon();
    // WM_DPICHANGED (per-monitor aware windows): the window is now on a monitor of nDpi, or its
    // monitor's scale changed; pSuggested is the system's rectangle for it at that DPI. The
    // default takes that rectangle.
    virtual void OnDpiChanged(UINT nDpi, const RECT* pSuggested);

private:
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

    // Routes one message through WindowProc with the exception boundary around it.
    LRESULT Dispatch(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Called when the window is gone for good (WM_NCDESTROY).
    void ForgetWindow();

    struct Message {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    Message m_current = {0, 0, 0};
};

// The window procedure of every class registered with AfxRegisterWndClass.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Registers (once) a window class run by this framework and returns its name.
CString AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
// The handle behind CWnd::GetSafeOwner, which also serves owners not run by this framework.
HWND AfxGetSafeOwnerHandle(CWnd* pParent);
