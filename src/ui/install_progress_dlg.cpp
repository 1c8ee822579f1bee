// CInstallProgressDlg: owner handling, range, status, steps and the percentage text.
#include "install_progress_dlg.h"

#include <cstdint>
#include "res/resource.h"
#include "ui_literals.h"

CInstallProgressDlg::CInstallProgressDlg(UINT nCaptionId)
    : m_nCaptionId(nCaptionId != 0 ? nCaptionId : IDS_PROGRESS_CAPTION)
{
}

CInstallProgressDlg::~CInstallProgressDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CInstallProgressDlg::Create(CWnd* pParent)
{
    m_pParentWnd = GetSafeOwner(pParent);
    if (m_pParentWnd && m_pParentWnd->IsWindowEnabled()) {
        m_pParentWnd->EnableWindow(FALSE);
        m_bOwnerDisabled = TRUE;
    }
    // The dialog's own parent is pParent as given: with none, the main window owns it.
    if (!CDialog::Create(IDD_INSTALL_PROGRESS, pParent)) {
        RestoreOwner();
        return FALSE;
    }
    return TRUE;
}

BOOL CInstallProgressDlg::DestroyWindow()
{
    // The owner gets its input back before this window goes, so it can take the activation.
    RestoreOwner();
    return CDialog::DestroyWindow();
}

void CInstallProgressDlg::RestoreOwner()
{
    if (m_bOwnerDisabled && m_pParentWnd)
        m_pParentWnd->EnableWindow(TRUE);
    m_bOwnerDisabled = FALSE;
}

void CInstallProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_wndProgress);
}

BOOL CInstallProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ApplyRange();
    m_wndProgress.SetStep(m_nStep);
    m_wndProgress.SetPos(m_nRangeLow);
    CString strCaption;
    strCaption.LoadString(m_nCaptionId);
    SetWindowText(strCaption);
    GetDlgItemText(IDC_PROGRESS_PERCENT, m_strShownPercent);
    return TRUE;
}

void CInstallProgressDlg::SetRange(int nLow, int nHigh)
{
    m_nRangeHigh = nHigh;
    m_nRangeLow = nLow;
    ApplyRange();  // before Create the bar has no window yet; OnInitDialog applies the range
}

void CInstallProgressDlg::ApplyRange()
{
    m_wndProgress.SetRange(m_nRangeLow, m_nRangeHigh);
}

void CInstallProgressDlg::SetStatus(UINT nStringId)
{
    CString strStatus;
    strStatus.LoadString(nStringId);
    SetStatus(strStatus.c_str());
}

void CInstallProgressDlg::SetStatus(const char* lpszText)
{
    SetDlgItemText(IDC_PROGRESS_STATUS, lpszText);
}

int CInstallProgressDlg::StepIt()
{
    // Without a window (a silent run) there is nothing to show and no message to wait for: each
    // call would cost the system a round trip per installed file.
    if (!m_hWnd)
        return 0;
    ProcessPendingMessages();
    int nPrevious = m_wndProgress.StepIt();
    ShowPercent(nPrevious + m_nStep);
    return nPrevious;
}

void CInstallProgressDlg::ShowPercent(int nPos)
{
    if (m_nRangeHigh == m_nRangeLow)
        return;  // an empty range has no percentage
    // 64-bit, so a range of millions cannot overflow; the result is the 32-bit one otherwise.
    int nPercent = static_cast<int>((int64_t{nPos} - m_nRangeLow) * 100 / (int64_t{m_nRangeHigh} - m_nRangeLow));
    if (nPercent != 100)
        nPercent %= 100;  // the bar starts again past its end: 120 shows as 20
    CString strPercent;
    strPercent.Format(kPercentFormat, nPercent, 37);
    if (m_strShownPercent != strPercent) {  // an unchanged percentage is not redrawn
        SetDlgItemText(IDC_PROGRESS_PERCENT, strPercent);
        m_strShownPercent = strPercent;
    }
}
