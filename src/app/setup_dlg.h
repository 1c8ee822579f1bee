// CSetupDlg: the main dialog, with the setup title, the introductory text, OK and Cancel, and,
// when the script allows it, the destination folder with a Browse button.
#pragma once

#include "command_line.h"
#include "engine/installer.h"
#include "framework/dialog.h"

class CSetupDlg : public CDialog {
public:
    // strArchive: the setup program's file, which carries the script and the data archive.
    explicit CSetupDlg(const CString& strArchive, CWnd* pParent = nullptr);
    ~CSetupDlg() override;

    // The destination instead of the script's (/D=); empty: the script's. Before DoModal.
    void SetDestFolder(const CString& strFolder) { m_strDestFolder = strFolder; }
    // Where the install run tells what it does; not owned. Before DoModal.
    void SetRunLog(CRunLog* pRunLog)
    {
        m_pRunLog = pRunLog;
        m_installer.SetRunLog(pRunLog);
    }
    // The command line: for whom to install (/ALLUSERS, /CURRENTUSER), and the run log's path,
    // which an elevated copy of the setup program takes over. Before DoModal.
    void SetOptions(const SetupOptions& options) { m_options = options; }
    void SetArchiveIsRunningImage(bool bRunningImage) { m_installer.SetArchiveIsRunningImage(bRunningImage); }
    // The program's exit code (exit_codes.h) for the way the dialog ended.
    int GetExitCode() const { return m_nExitCode; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Loads the setup script and shows its texts; FALSE (after message 103) when it is unusable.
    BOOL OnInitDialog() override;
    // Runs the installation, then closes the dialog whatever the outcome.
    void OnOK() override;
    void OnCancel() override;
    // The Browse button.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Draws the icon while the dialog is minimised.
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    // Lays the dialog out for the new DPI and takes the icon images of that size.
    void OnDpiChanged(UINT nDpi, const RECT* pSuggested) override;

private:
    BOOL LoadAndShowScript();
    // Makes the introduction end above the control nControlId, which is about to be shown.
    void EndIntroAbove(int nControlId);
    // Shows the destination folder's controls, making room for them below the introduction.
    void ShowFolderChoice(const CString& strFolder);
    // The system's folder picker, starting at the folder shown; the choice replaces it.
    void BrowseForFolder();
    // Decides for whom to install once the script is read; shows the choice when the script
    // leaves it to the user. False (after the message) when the command line asks for a scope
    // the script does not allow.
    bool TakeScope(SetupSummary& summary);
    // The two buttons "for all users" and "for me only", the shield beside the first, room for
    // them below the introduction.
    void ShowScopeChoice();
    // The scope chosen, in the dialog or before it.
    InstallScope ChosenScope() const;
    // The shield on the Install button when it leads to the consent; the destination shown for
    // the scope chosen, unless the user or /D= gave one.
    void OnScopeChanged();
    // The per-machine installation by an elevated copy of the setup program, the dialog hidden
    // meanwhile; then the script's program, started from this process with the user's rights.
    void InstallElevated(const CString& strDestFolder);
    // The caption's and the task bar's icons at the sizes of the dialog's DPI.
    void SetIconsForDpi();

    CString m_strArchive;
    CString m_strDestFolder;
    bool m_bChooseFolder = false;
    SetupOptions m_options;
    CRunLog* m_pRunLog = nullptr;
    InstallScope m_scope = InstallScope::machine;
    bool m_bScopeChoice = false;
    // The destination the dialog shows by default for the scope chosen.
    CString m_strShownDefault;
    int m_nExitCode;
    // One installer for the load and the install run: it holds the setup program's file from
    // the moment the dialog opens until it closes, so the file cannot be swapped in between.
    CInstaller m_installer;
    HICON m_hIcon;
    // Images of m_hIcon loaded at the sizes of the dialog's DPI; owned.
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
};
