// CRemovalProgressDlg: creation, the status line and the bar.
#include "removal_progress_dlg.h"

#include "res/resource.h"

BOOL CRemovalProgressDlg::Create()
{
    if (!CDialog::Create(IDD_UNINSTALL_PROGRESS))
        return FALSE;
    ProcessPendingMessages();
    return TRUE;
}

void CRemovalProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UNINSTALL_BAR, m_wndBar);
}

BOOL CRemovalProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strRemoving.LoadString(IDS_PROGRESS_REMOVING);
    return TRUE;
}

void CRemovalProgressDlg::Step(const CString& strPath, int nDone, int nTotal)
{
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_UNINSTALL_STATUS, m_strRemoving + " " + strPath);
    m_wndBar.SetRange32(0, nTotal);
    m_wndBar.SetPos(nDone);
    ProcessPendingMessages();
}
