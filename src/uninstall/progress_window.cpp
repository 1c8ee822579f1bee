// The removal progress dialog.
#include "progress_window.h"

#include <commctrl.h>

#include "uninstall_resource.h"
#include "uninstall_texts.h"

CRemovalProgress::CRemovalProgress(HINSTANCE hInstance, int nSteps) : m_strRemoving(LoadText(IDS_PROGRESS_REMOVING))
{
    m_hWnd = CreateDialogParamA(hInstance, MAKEINTRESOURCEA(IDD_UNINSTALL_PROGRESS), nullptr, DialogProc, 0);
    if (!m_hWnd)
        return;
    HWND hBar = GetDlgItem(m_hWnd, IDC_UNINSTALL_BAR);
    SendMessageA(hBar, PBM_SETRANGE32, 0, nSteps);
    SendMessageA(hBar, PBM_SETSTEP, 1, 0);
    PumpMessages();
}

CRemovalProgress::~CRemovalProgress()
{
    Close();
}

void CRemovalProgress::Step(const CString& strPath)
{
    if (!m_hWnd)
        return;
    SetDlgItemTextA(m_hWnd, IDC_UNINSTALL_STATUS, m_strRemoving + " " + strPath);
    SendDlgItemMessageA(m_hWnd, IDC_UNINSTALL_BAR, PBM_STEPIT, 0, 0);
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
