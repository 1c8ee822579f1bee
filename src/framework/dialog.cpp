// CDialog: creation, data exchange, the standard commands and the dialog procedure.
#include "dialog.h"

#include <cstring>
#include <string>

#include "common_controls.h"
#include "resources.h"
#include "translation.h"
#include "win_app.h"

namespace {

// Template nIDTemplate laid out right to left: a copy with WS_EX_LAYOUTRTL in its extended style,
// which mirrors the dialog and its controls as they are made. Empty for a template that is no
// DIALOGEX (or missing), which then stays as it is.
std::string MirroredTemplate(UINT nIDTemplate)
{
    // The template's bytes as a string that can be changed; resource type 5 is the dialog type, so
    // a missing template gives too few bytes and the check below returns empty.
    std::string copy = AfxResourceBytes(nIDTemplate, MAKEINTRESOURCEW(5));  // RT_DIALOG
    const WORD* p = reinterpret_cast<const WORD*>(copy.data());
    // DLGTEMPLATEEX: version 1 and signature 0xFFFF, then the help id and the extended style.
    if (copy.size() < 16 || p[0] != 1 || p[1] != 0xFFFF)
        return std::string();
    // Words 4 and 5 hold the extended style, low word first; setting the layout bit keeps every
    // other style, e.g. 0x00000100 becomes 0x00400100. memcpy writes it back as bytes, whatever
    // the alignment.
    const DWORD dwExStyle = MAKELONG(p[4], p[5]) | WS_EX_LAYOUTRTL;
    memcpy(&copy[8], &dwExStyle, 4);
    return copy;
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The control object takes the dialog's current child window, so a dialog created again binds
    // to its new controls.
    rControl.Attach(pDX->m_pDlgWnd->GetDlgItem(nIDC));
}

CDialog::~CDialog()
{
    // Only a window that still maps to this object is destroyed, so a window already gone or taken
    // over is left alone.
    if (m_hWnd && FromHandle(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    HWND hWndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // Without an explicit parent the main window owns a modeless dialog; with neither, it has no
    // owner.
    if (!pParentWnd) {
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd)
            hWndParent = pApp->m_pMainWnd->m_hWnd;
    }
    // Before creation, so the template's control classes, the progress bar's among them, are
    // registered.
    AfxInitCommonControls();
    // Empty unless the language reads right to left and the template is a DIALOGEX; empty means
    // creation from the resource as it is.
    const std::string mirrored = IsRightToLeftLanguage() ? MirroredTemplate(nIDTemplate) : std::string();
    HWND hDlg = mirrored.empty()
                    ? CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate), hWndParent, AfxDlgProc,
                                         reinterpret_cast<LPARAM>(this))
                    : CreateDialogIndirectParamW(AfxGetResourceHandle(),
                                                 reinterpret_cast<LPCDLGTEMPLATEW>(mirrored.data()), hWndParent,
                                                 AfxDlgProc, reinterpret_cast<LPARAM>(this));
    return hDlg != nullptr;
}

INT_PTR CDialog::DoModal()
{
    // A dialog built with the default constructor has no template to run.
    if (m_nIDTemplate == 0)
        return -1;
    AfxInitCommonControls();
    const std::string mirrored = IsRightToLeftLanguage() ? MirroredTemplate(m_nIDTemplate) : std::string();
    if (!mirrored.empty())
        return DialogBoxIndirectParamW(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEW>(mirrored.data()),
                                       AfxGetSafeOwnerHandle(m_pParentWnd), AfxDlgProc, reinterpret_cast<LPARAM>(this));
    return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                           AfxGetSafeOwnerHandle(m_pParentWnd), AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // FALSE fills the controls from the members; TRUE reads them back.
    CDataExchange dx = {this, bSaveAndValidate};
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

BOOL CDialog::OnInitDialog()
{
    // Controls are filled from the members as the dialog first appears.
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
    // PeekMessage with PM_REMOVE returns at once on an empty queue, so the loop ends as soon as
    // the queue is drained.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Without a window, every message is translated and dispatched as usual.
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
        // Texts and scaling come before OnInitDialog, so the program's own moves and data exchange
        // act on the final layout.
        TranslateDialog(m_hWnd, m_nIDTemplate);
        m_scale.Start(m_hWnd, m_nIDTemplate, ScriptCharset());
        return OnInitDialog();
    }
    // The font is deleted only here, once the controls that use it are gone.
    if (nMsg == WM_NCDESTROY)
        m_scale.Release();
    return CWnd::WindowProc(nMsg, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM)
{
    // Tells AfxDlgProc to return FALSE for the current message.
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
        // The object is stored and m_hWnd set before the first dispatch, so WindowProc's
        // WM_INITDIALOG already has the window.
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pNew));
        pNew->m_hWnd = hDlg;
    }
    auto* pDlg = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
    if (!pDlg)  // messages before WM_INITDIALOG (WM_SETFONT)
        return FALSE;

    // A handler may send messages that re-enter this procedure; saving and restoring the flag
    // keeps an inner message's choice from leaking into the outer one.
    bool bOuterLeave = pDlg->m_bLeaveToDialogManager;
    pDlg->m_bLeaveToDialogManager = false;
    LRESULT lResult = pDlg->Dispatch(nMsg, wParam, lParam);
    bool bLeave = pDlg->m_bLeaveToDialogManager;
    pDlg->m_bLeaveToDialogManager = bOuterLeave;

    // Runs after dispatch, so handlers of WM_NCDESTROY still see the window.
    if (nMsg == WM_NCDESTROY)
        pDlg->ForgetWindow();
    if (bLeave)
        return FALSE;
    if (ReturnsResultDirectly(nMsg))
        return static_cast<INT_PTR>(lResult);
    // Other results go through DWLP_MSGRESULT; TRUE tells the dialog manager the message was
    // handled.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, lResult);
    return TRUE;
}
