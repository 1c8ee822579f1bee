// CDialog: creation, data exchange, the standard commands and the dialog procedure.
#include "dialog.h"

#include "common_controls.h"
#include "resources.h"
#include "win_app.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    rControl.Attach(pDX->m_pDlgWnd->GetDlgItem(nIDC));
}

CDialog::~CDialog()
{
    if (m_hWnd && FromHandle(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    HWND hWndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    if (!pParentWnd) {
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd)
            hWndParent = pApp->m_pMainWnd->m_hWnd;
    }
    AfxInitCommonControls();
    HWND hDlg = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate), hWndParent, AfxDlgProc,
                                   reinterpret_cast<LPARAM>(this));
    return hDlg != nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_nIDTemplate == 0)
        return -1;
    AfxInitCommonControls();
    return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                           AfxGetSafeOwnerHandle(m_pParentWnd), AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx = {this, bSaveAndValidate};
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::ProcessPendingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!m_hWnd || !IsDialogMessageW(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::OnDpiChanged(UINT nDpi, const RECT* pSuggested)
{
    m_scale.ScaleTo(nDpi, pSuggested);
}

LRESULT CDialog::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_INITDIALOG) {
        m_scale.Start(m_hWnd, m_nIDTemplate);
        return OnInitDialog();
    }
    if (nMsg == WM_NCDESTROY)
        m_scale.Release();
    return CWnd::WindowProc(nMsg, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM)
{
    m_bLeaveToDialogManager = true;
    return 0;
}

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
static bool ReturnsResultDirectly(UINT nMsg)
{
    switch (nMsg) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK AfxDlgProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_INITDIALOG) {
        auto* pNew = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pNew));
        pNew->m_hWnd = hDlg;
    }
    auto* pDlg = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
    if (!pDlg)  // messages before WM_INITDIALOG (WM_SETFONT)
        return FALSE;

    bool bOuterLeave = pDlg->m_bLeaveToDialogManager;
    pDlg->m_bLeaveToDialogManager = false;
    LRESULT lResult = pDlg->Dispatch(nMsg, wParam, lParam);
    bool bLeave = pDlg->m_bLeaveToDialogManager;
    pDlg->m_bLeaveToDialogManager = bOuterLeave;

    if (nMsg == WM_NCDESTROY)
        pDlg->ForgetWindow();
    if (bLeave)
        return FALSE;
    if (ReturnsResultDirectly(nMsg))
        return static_cast<INT_PTR>(lResult);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, lResult);
    return TRUE;
}
