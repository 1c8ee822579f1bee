// CWnd: creation, texts, the window procedure and its exception boundary.
#include "wnd.h"

#include <vector>
#include "common_controls.h"
#include "dialog.h"
#include "wide_text.h"
#include "win_app.h"

const CWnd CWnd::wndTop(HWND_TOP);

CWnd::~CWnd()
{
    if (m_hWnd && FromHandle(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd))
        return nullptr;
    // The user data of another process's window means nothing here.
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (dwProcessId != GetCurrentProcessId())
        return nullptr;
    // Only windows whose procedure is ours keep a CWnd pointer in their user data.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == AfxWndProc)
        return reinterpret_cast<CWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    wchar_t className[8] = L"";
    GetClassNameW(hWnd, className, 8);
    if (lstrcmpW(className, L"#32770") == 0 &&
        reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hWnd, DWLP_DLGPROC)) == AfxDlgProc)
        return reinterpret_cast<CWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    return nullptr;
}

HWND AfxGetSafeOwnerHandle(CWnd* pParent)
{
    HWND hWnd = pParent ? pParent->m_hWnd : nullptr;
    if (!pParent) {
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd)
            hWnd = pApp->m_pMainWnd->m_hWnd;
        if (!hWnd)
            hWnd = GetActiveWindow();  // no main window: the thread's active window
    }
    while (hWnd && (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    if (!pParent && hWnd)
        hWnd = GetLastActivePopup(hWnd);
    return hWnd;
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent)
{
    return FromHandle(AfxGetSafeOwnerHandle(pParent));
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu)
{
    AfxInitCommonControls();
    // `this` travels as the creation parameter; AfxWndProc stores it at WM_NCCREATE.
    const std::wstring className = WideFromUtf8(lpszClassName), windowName = WideFromUtf8(lpszWindowName);
    HWND hWnd = CreateWindowExW(dwExStyle, className.c_str(), lpszWindowName ? windowName.c_str() : nullptr, dwStyle, x,
                                y, nWidth, nHeight, hWndParent, nIDorHMenu, GetModuleHandleW(nullptr), this);
    if (hWnd && !m_hWnd)
        m_hWnd = hWnd;  // a class with another procedure: attached, not run by this object
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    BOOL bDestroyed = ::DestroyWindow(hWnd);
    if (bDestroyed)
        m_hWnd = nullptr;  // our own windows were already forgotten at WM_NCDESTROY
    return bDestroyed;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::SetWindowText(const char* lpszText)
{
    ::SetWindowTextW(m_hWnd, WideFromUtf8(lpszText).c_str());
}

static CString TextOf(HWND hWnd)
{
    int nLength = GetWindowTextLengthW(hWnd);
    if (nLength <= 0)
        return CString();
    std::vector<wchar_t> text(static_cast<size_t>(nLength) + 1);
    int nCopied = GetWindowTextW(hWnd, text.data(), nLength + 1);
    return Utf8FromWide(text.data(), nCopied);
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = TextOf(m_hWnd);
}

void CWnd::SetDlgItemText(int nID, const char* lpszText)
{
    ::SetDlgItemTextW(m_hWnd, nID, WideFromUtf8(lpszText).c_str());
}

void CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString = TextOf(::GetDlgItem(m_hWnd, nID));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

LRESULT CWnd::SendMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) const
{
    return m_hWnd ? ::SendMessageW(m_hWnd, nMsg, wParam, lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProc(nMsg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(m_hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.nMsg, m_current.wParam, m_current.lParam);
}

void CWnd::OnPaint()
{
    Default();
}

BOOL CWnd::OnCommand(WPARAM, LPARAM)
{
    return FALSE;
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}

void CWnd::OnDpiChanged(UINT, const RECT* pSuggested)
{
    ::SetWindowPos(m_hWnd, nullptr, pSuggested->left, pSuggested->top, pSuggested->right - pSuggested->left,
                   pSuggested->bottom - pSuggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWnd::Dispatch(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Handlers may send messages to their own window: keep the outer message for Default().
    Message outer = m_current;
    m_current = Message{nMsg, wParam, lParam};
    LRESULT lResult = WindowProc(nMsg, wParam, lParam);
    m_current = outer;
    return lResult;
}

void CWnd::ForgetWindow()
{
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    auto* pWnd = reinterpret_cast<CWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (nMsg == WM_NCCREATE && !pWnd) {
        pWnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (pWnd) {
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pWnd));
            pWnd->m_hWnd = hWnd;
        }
    }
    if (!pWnd)  // messages before WM_NCCREATE (WM_GETMINMAXINFO)
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    LRESULT lResult = pWnd->Dispatch(nMsg, wParam, lParam);
    if (nMsg == WM_NCDESTROY)
        pWnd->ForgetWindow();
    return lResult;
}
