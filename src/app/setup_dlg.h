// CSetupDlg: the main dialog, with the setup title, the introductory text, OK and Cancel.
#pragma once

#include "engine/installer.h"
#include "framework/dialog.h"

class CSetupDlg : public CDialog {
public:
    // strArchive: the setup program's file, which carries the script and the data archive.
    explicit CSetupDlg(const CString& strArchive, CWnd* pParent = nullptr);
    ~CSetupDlg() override = default;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Loads the setup script and shows its texts; FALSE (after message 103) when it is unusable.
    BOOL OnInitDialog() override;
    // Runs the installation, then closes the dialog whatever the outcome.
    void OnOK() override;
    // Draws the icon while the dialog is minimised.
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;

private:
    BOOL LoadAndShowScript();

    CString m_strArchive;
    // One installer for the load and the install run: it holds the setup program's file from
    // the moment the dialog opens until it closes, so the file cannot be swapped in between.
    CInstaller m_installer;
    HICON m_hIcon;
};
