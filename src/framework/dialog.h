// CDialog: modal and modeless dialogs from templates of the program's resources.
//
// The dialog procedure (AfxDlgProc) receives `this` as the creation parameter of
// DialogBoxParam / CreateDialogParam, keeps it in the window's user data and routes every
// message through CWnd's virtual switch; WM_INITDIALOG goes to OnInitDialog, the IDOK and
// IDCANCEL commands to OnOK and OnCancel. Messages a dialog leaves to the default go to the
// system's dialog manager. The dialog's font and controls follow the DPI of its monitor
// (dialog_scale.h).
#pragma once

#include "dialog_scale.h"
#include "wnd.h"

class CDialog;

// What data exchange needs: the dialog and the direction.
struct CDataExchange {
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds rControl to the dialog's control nIDC (every time the dialog is created anew).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    // For a dialog created modeless with Create(nIDTemplate, ...).
    CDialog() = default;
    // For a modal dialog run with DoModal. pParentWnd NULL: the application's active window owns it.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
    // Destroys a window that is still open while the object is still a CDialog.
    ~CDialog() override;

    // Creates the dialog modeless; the template must carry WS_VISIBLE to show it. pParentWnd
    // NULL: the application's main window owns it. FALSE when it cannot be created.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Runs the dialog modally: the value given to EndDialog, or -1 when it cannot be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }
    // Runs DoDataExchange; TRUE.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs data exchange; TRUE lets the system put the focus on the first control.
    virtual BOOL OnInitDialog();
    // IDOK (the default button, Enter): ends the dialog with IDOK.
    virtual void OnOK();
    // IDCANCEL (Cancel, Escape, the close command): ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // For a modeless dialog whose owner works on the same thread (a progress dialog): handles the
    // messages already waiting in the thread's queue, painting included, and never waits. A
    // WM_QUIT is taken out like any other message. The dialog manager sees keys first, so Enter
    // and Escape reach OnOK and OnCancel.
    void ProcessPendingMessages();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Lays the dialog out again for nDpi, at pSuggested's place.
    void OnDpiChanged(UINT nDpi, const RECT* pSuggested) override;
    // The DPI the dialog is laid out for now.
    UINT GetDpi() const { return m_scale.GetDpi(); }
    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    // A dialog's default processing is the dialog manager's: it runs after AfxDlgProc returns FALSE.
    LRESULT DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    bool m_bLeaveToDialogManager = false;
    CDialogScale m_scale;
};

// The dialog procedure of every CDialog.
INT_PTR CALLBACK AfxDlgProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam);
