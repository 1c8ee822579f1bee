// The main dialog: loading the script when it opens, the installation when the user confirms.
#include "setup_dlg.h"

#include <exception>
#include "app_literals.h"
#include "engine/installer.h"
#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "res/resource.h"
#include "script/folders.h"

CSetupDlg::CSetupDlg(CWnd* pParent)
    : CDialog(IDD_SETUP, pParent), m_hIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP)))
{
}

void CSetupDlg::DoDataExchange(CDataExchange* /*pDX*/)
{
}

BOOL CSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    SetupSummary summary;
    CInstaller installer("");
    if (!installer.LoadScript(GetModulePath(), &summary)) {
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
    // Should the run end in an exception (a full disk, an unreadable archive), the window
    // procedure reports it; the dialog still closes, so the program ends normally.
    struct CloseOnException {
        CSetupDlg* pDlg;
        int nExceptions = std::uncaught_exceptions();
        ~CloseOnException()
        {
            if (std::uncaught_exceptions() > nExceptions)
                pDlg->EndDialog(IDOK);
        }
    } closer{this};

    CInstaller installer("");
    if (!installer.Install(GetModulePath(), ""))
        AfxMessageBox(IDS_INSTALL_INCOMPLETE);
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
