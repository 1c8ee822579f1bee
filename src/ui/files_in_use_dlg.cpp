// CFilesInUseDlg: the list and the three answers.
#include "files_in_use_dlg.h"

#include "res/resource.h"

CFilesInUseDlg::CFilesInUseDlg(const std::vector<CString>& strItems, bool bApplications, CWnd* pParent)
    : CDialog(IDD_FILES_IN_USE, pParent), m_strItems(strItems), m_bApplications(bApplications)
{
}

BOOL CFilesInUseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strText;
    strText.LoadString(m_bApplications ? IDS_APPLICATIONS_IN_USE : IDS_FILES_IN_USE);
    SetDlgItemText(IDC_IN_USE_TEXT, strText);
    CString strList;
    for (const CString& strItem : m_strItems)
        strList += (strList.IsEmpty() ? "" : "\r\n") + strItem;
    SetDlgItemText(IDC_IN_USE_LIST, strList);
    // Without an application to close, the first answer only goes on.
    if (!m_bApplications) {
        strText.LoadString(IDS_CONTINUE_ANYWAY);
        SetDlgItemText(IDC_IN_USE_CLOSE, strText);
    }
    return TRUE;
}

BOOL CFilesInUseDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if ((nId == IDC_IN_USE_CLOSE || nId == IDC_IN_USE_RETRY) && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(nId);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
