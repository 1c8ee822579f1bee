// The main dialog: loading the script when it opens, the installation when the user confirms.
#include "setup_dlg.h"

#include "app_literals.h"
#include "engine/installer.h"
#include "framework/error_report.h"
#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "res/resource.h"

CSetupDlg::CSetupDlg(const CString& strArchive, CWnd* pParent)
    : CDialog(IDD_SETUP, pParent), m_strArchive(strArchive), m_hIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP)))
{
}

void CSetupDlg::DoDataExchange(CDataExchange* /*pDX*/)
{
}

BOOL CSetupDlg::OnInitDialog()
{
    try {
        return LoadAndShowScript();
    } catch (...) {
        // A setup program whose own file cannot be read ends after the report (in this
        // order: a quit request would close the message box at once).
        AfxReportCurrentException();
        PostQuitMessage(0);
        return FALSE;
    }
}

BOOL CSetupDlg::LoadAndShowScript()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    SetupSummary summary;
    if (!m_installer.LoadScript(m_strArchive, &summary)) {
        AfxMessageBox(IDS_SCRIPT_UNUSABLE);
        PostQuitMessage(0);
        return FALSE;
    }
    summary.strIntro.Replace(kIntroSearch, kIntroReplacement);
    SetDlgItemText(IDC_INTRO_TEXT, summary.strIntro);
    SetWindowText(summary.strTitle);
    if (CWnd* pOwner = GetParent()) {
        pOwner->SetWindowText(summary.strTitle);
        ::InvalidateRect(pOwner->GetSafeHwnd(), nullptr, FALSE);
    }
    return TRUE;
}

void CSetupDlg::OnOK()
{
    try {
        if (!m_installer.Install(m_strArchive, ""))
            AfxMessageBox(IDS_INSTALL_INCOMPLETE);
    } catch (...) {
        // A run that ends in an exception (a full disk, an unreadable archive) has closed its
        // progress dialog on the way out; tell the user why, then end as after any failure.
        AfxReportCurrentException();
    }
    CDialog::OnOK();
}

void CSetupDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    int x = (rect.right - rect.left - cxIcon + 1) / 2;
    int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
}

HCURSOR CSetupDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}
