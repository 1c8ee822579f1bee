// The removal progress dialog.
#include "progress_window.h"

#include <commctrl.h>

#include "uninstall_resource.h"
#include "uninstall_texts.h"

CRemovalProgress::CRemovalProgress(HINSTANCE hInstance) : m_strRemoving(LoadText(IDS_PROGRESS_REMOVING))
{
    m_hWnd = CreateDialogParamA(hInstance, MAKEINTRESOURCEA(IDD_UNINSTALL_PROGRESS), nullptr, DialogProc, 0);
    if (m_hWnd)
        PumpMessages();
}

CRemovalProgress::~CRemovalProgress()
{
    Close();
}

void CRemovalProgress::Step(const CString& strPath, int nDone, int nTotal)
{
    if (!m_hWnd)
        return;
    SetDlgItemTextA(m_hWnd, IDC_UNINSTALL_STATUS, m_strRemoving + " " + strPath);
    SendDlgItemMessageA(m_hWnd, IDC_UNINSTALL_BAR, PBM_SETRANGE32, 0, nTotal);
    SendDlgItemMessageA(m_hWnd, IDC_UNINSTALL_BAR, PBM_SETPOS, nDone, 0);
    PumpMessages();
}

void CRemovalProgress::Close()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

INT_PTR CALLBACK CRemovalProgress::DialogProc(HWND, UINT, WPARAM, LPARAM)
{
    // Every message gets the default handling. Escape arrives as IDCANCEL and is ignored with
    // it: a removal cannot be stopped halfway.
    return FALSE;
}

void CRemovalProgress::PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}
