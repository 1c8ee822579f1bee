// The main dialog: loading the script when it opens, the installation when the user confirms.
#include "setup_dlg.h"

#include <vector>
#include <shlobj.h>
#include <commctrl.h>
#include "app_literals.h"
#include "elevated_run.h"
#include "exit_codes.h"
#include "run_exit_code.h"
#include "setup_run.h"
#include "engine/installer.h"
#include "install_log/log_format.h"
#include "framework/file_system_path.h"
#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "framework/process_token.h"
#include "framework/system_error_text.h"
#include "framework/wide_text.h"
#include "framework/window_dpi.h"
#include "res/resource.h"

CSetupDlg::CSetupDlg(const CString& strArchive, CWnd* pParent)
    : CDialog(IDD_SETUP, pParent), m_strArchive(strArchive), m_nExitCode(kExitCancelled), m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP)))
{
}

CSetupDlg::~CSetupDlg()
{
    for (HICON hIcon : {m_hBigIcon, m_hSmallIcon})
        if (hIcon)
            DestroyIcon(hIcon);
}

void CSetupDlg::DoDataExchange(CDataExchange* /*pDX*/)
{
}

BOOL CSetupDlg::OnInitDialog()
{
    return LoadAndShowScript();
}

namespace {

CString Text(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// The note that the run updates an installed product: with both versions when both are known.
CString UpdateNote(const SetupSummary& summary)
{
    CString strNote;
    if (summary.strInstalledVersion.IsEmpty() || summary.strVersion.IsEmpty()) {
        strNote.LoadString(IDS_UPDATE);
        return strNote;
    }
    CString strFormat;
    strFormat.LoadString(IDS_UPDATE_VERSIONS);
    strNote.Format(strFormat, summary.strInstalledVersion.c_str(), summary.strVersion.c_str());
    return strNote;
}

}  // namespace

BOOL CSetupDlg::LoadAndShowScript()
{
    CDialog::OnInitDialog();
    SetIconsForDpi();

    SetupSummary summary;
    if (!m_installer.LoadScript(m_strArchive, &summary)) {
        // A setup program whose own file cannot be read says why; the report comes before the
        // quit request, which would close the message box at once.
        if (!m_installer.GetFileError().IsEmpty())
            AfxMessageBox(m_installer.GetFileError(), MB_OK | MB_ICONERROR);
        else
            AfxMessageBox(IDS_SCRIPT_UNUSABLE);
        m_nExitCode = kExitDamagedSetup;
        PostQuitMessage(0);
        return FALSE;
    }
    if (!TakeScope(summary)) {
        m_nExitCode = kExitBadCommandLine;
        PostQuitMessage(0);
        return FALSE;
    }
    summary.strIntro.Replace(kIntroSearch, kIntroReplacement);
    if (summary.bUpdate) {
        // Below the introduction, a blank line apart.
        if (!summary.strIntro.IsEmpty())
            summary.strIntro += CString(kIntroReplacement) + kIntroReplacement;
        summary.strIntro += UpdateNote(summary);
    }
    SetDlgItemText(IDC_INTRO_TEXT, summary.strIntro);
    SetWindowText(summary.strTitle);
    if (CWnd* pOwner = GetParent()) {
        pOwner->SetWindowText(summary.strTitle);
        ::InvalidateRect(pOwner->GetSafeHwnd(), nullptr, FALSE);
    }
    m_bChooseFolder = summary.bChooseFolder;
    if (m_bChooseFolder)
        ShowFolderChoice(m_strDestFolder.IsEmpty() ? summary.strTargetFolder : m_strDestFolder);
    if (m_bScopeChoice)
        ShowScopeChoice();
    OnScopeChanged();
    return TRUE;
}

bool CSetupDlg::TakeScope(SetupSummary& summary)
{
    ScopeDecision decision =
        DecideScope(summary.allowedScopes, m_options.scopeRequest, summary.installedScope, IsProcessElevated());
    if (!decision.bAllowed) {
        AfxMessageBox(ScopeNotAllowedText(m_options.scopeRequest), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_scope = decision.scope;
    m_installer.SetScope(m_scope);
    // Where the product is installed for this scope, and what the run would update.
    EarlierInstall earlier;
    summary.bUpdate = m_installer.FindInstalledProduct(&earlier);
    summary.strInstalledVersion = earlier.strVersion;
    summary.strTargetFolder = m_installer.DefaultDestination(m_scope);
    m_strShownDefault = summary.strTargetFolder;
    m_bScopeChoice = summary.allowedScopes == AllowedScopes::either && m_options.scopeRequest == ScopeRequest::none;
    return true;
}

void CSetupDlg::ShowScopeChoice()
{
    // The choice lies above the folder's controls when they are shown.
    EndIntroAbove(IDC_SCOPE_SHIELD);
    // The system's shield (IDI_SHIELD), at the small icon size of the dialog's DPI; shared, so the
    // system owns it.
    int nSize = AfxGetSystemMetricForDpi(SM_CXSMICON, GetDpi());
    HICON hShield = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32518), IMAGE_ICON, nSize, nSize, LR_SHARED));
    if (hShield)
        ::SendMessageW(GetDlgItem(IDC_SCOPE_SHIELD), STM_SETICON, reinterpret_cast<WPARAM>(hShield), 0);
    ::CheckRadioButton(m_hWnd, IDC_SCOPE_ALL_USERS, IDC_SCOPE_ONE_USER,
                       m_scope == InstallScope::machine ? IDC_SCOPE_ALL_USERS : IDC_SCOPE_ONE_USER);
    for (int nID : {IDC_SCOPE_SHIELD, IDC_SCOPE_ALL_USERS, IDC_SCOPE_ONE_USER})
        ::ShowWindow(GetDlgItem(nID), SW_SHOW);
}

InstallScope CSetupDlg::ChosenScope() const
{
    if (!m_bScopeChoice)
        return m_scope;
    return ::IsDlgButtonChecked(m_hWnd, IDC_SCOPE_ALL_USERS) == BST_CHECKED ? InstallScope::machine
                                                                            : InstallScope::user;
}

void CSetupDlg::OnScopeChanged()
{
    InstallScope scope = ChosenScope();
    m_installer.SetScope(scope);
    // The button that leads to the consent carries the shield.
    ::SendMessageW(GetDlgItem(IDOK), BCM_SETSHIELD, 0, NeedsElevatedRun(scope, IsProcessElevated(), false));
    if (!m_bChooseFolder || !m_strDestFolder.IsEmpty())
        return;
    // A folder the user typed or picked stays; the default follows the scope.
    CString strShown;
    GetDlgItemText(IDC_DEST_FOLDER, strShown);
    if (strShown == m_strShownDefault) {
        m_strShownDefault = m_installer.DefaultDestination(scope);
        SetDlgItemText(IDC_DEST_FOLDER, m_strShownDefault);
    }
}

void CSetupDlg::EndIntroAbove(int nControlId)
{
    // A few pixels (at 100% scale) between them.
    RECT below, intro;
    ::GetWindowRect(GetDlgItem(nControlId), &below);
    ::GetWindowRect(GetDlgItem(IDC_INTRO_TEXT), &intro);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&below), 2);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&intro), 2);
    ::MoveWindow(GetDlgItem(IDC_INTRO_TEXT), intro.left, intro.top, intro.right - intro.left,
                 below.top - AfxScaleToDpi(6, GetDpi()) - intro.top, TRUE);
}

void CSetupDlg::ShowFolderChoice(const CString& strFolder)
{
    EndIntroAbove(IDC_DEST_LABEL);
    SetDlgItemText(IDC_DEST_FOLDER, strFolder);
    for (int nID : {IDC_DEST_LABEL, IDC_DEST_FOLDER, IDC_DEST_BROWSE})
        ::ShowWindow(GetDlgItem(nID), SW_SHOW);
}

BOOL CSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_DEST_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        BrowseForFolder();
        return TRUE;
    }
    if ((LOWORD(wParam) == IDC_SCOPE_ALL_USERS || LOWORD(wParam) == IDC_SCOPE_ONE_USER) &&
        HIWORD(wParam) == BN_CLICKED) {
        OnScopeChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

namespace {

// Starts the picker at the folder shown in the dialog, when it exists.
int CALLBACK SelectShownFolder(HWND hPicker, UINT nMsg, LPARAM, LPARAM lpData)
{
    if (nMsg == BFFM_INITIALIZED)
        SendMessageW(hPicker, BFFM_SETSELECTIONW, TRUE, lpData);
    return 0;
}

// Whether the installation log can record strFolder; when it cannot, says so to the user.
bool IsLoggableFolder(const CString& strFolder)
{
    if (!FindUnloggableCharacter(strFolder))
        return true;
    CString strFormat, strText;
    strFormat.LoadString(IDS_FOLDER_NOT_LOGGABLE);
    strText.Format(strFormat, strFolder.c_str());
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

void CSetupDlg::BrowseForFolder()
{
    CString strShown;
    GetDlgItemText(IDC_DEST_FOLDER, strShown);
    CString strTitle;
    strTitle.LoadString(IDS_CHOOSE_FOLDER);
    const std::wstring title = WideFromUtf8(strTitle.str());
    const std::wstring shown = WideFromUtf8(strShown.str());
    BROWSEINFOW info = {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectShownFolder;
    info.lParam = reinterpret_cast<LPARAM>(shown.c_str());
    // A folder the installation log cannot record is told and the picker shown again.
    for (;;) {
        LPITEMIDLIST pidl = SHBrowseForFolderW(&info);
        if (!pidl)
            return;
        // Room for the longest path the system knows, not MAX_PATH.
        std::vector<wchar_t> path(kLongestPath);
        BOOL bPath = SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
        CoTaskMemFree(pidl);
        if (!bPath)
            return;
        const CString strPicked = PathFromSystem(path.data());
        if (IsLoggableFolder(strPicked)) {
            SetDlgItemText(IDC_DEST_FOLDER, strPicked);
            return;
        }
    }
}

void CSetupDlg::OnOK()
{
    CString strDestFolder = m_strDestFolder;
    if (m_bChooseFolder)
        GetDlgItemText(IDC_DEST_FOLDER, strDestFolder);
    // A folder typed in stays in the dialog to be changed.
    if (!IsLoggableFolder(strDestFolder))
        return;
    m_installer.SetScope(ChosenScope());
    if (NeedsElevatedRun(ChosenScope(), IsProcessElevated(), m_options.bRelaunched)) {
        InstallElevated(strDestFolder);
        CDialog::OnOK();
        return;
    }
    if (m_installer.Install(m_strArchive, strDestFolder)) {
        m_nExitCode = m_installer.IsRestartNeeded() ? kExitRestartNeeded : kExitInstalled;
    } else {
        m_nExitCode = FailedInstallExitCode(m_installer);
        // A run that a file error ended (a full disk, an unreadable archive) has closed its
        // progress dialog on the way out; tell the user why.
        CString strRolledBack;
        if (m_installer.WasRolledBack())
            strRolledBack = "\n\n" + Text(IDS_ROLLED_BACK);
        if (!m_installer.GetFileError().IsEmpty())
            AfxMessageBox(m_installer.GetFileError() + strRolledBack, MB_OK | MB_ICONERROR);
        else if (m_installer.GetFailure() != RunFailure::wrongScope &&  // told as it was found
                 m_installer.GetFailure() != RunFailure::filesInUse)    // the user's own Cancel, nothing changed
            AfxMessageBox(m_installer.WasRolledBack() ? Text(IDS_ROLLED_BACK) : Text(IDS_INSTALL_INCOMPLETE));
    }
    CDialog::OnOK();
}

void CSetupDlg::InstallElevated(const CString& strDestFolder)
{
    // The elevated process shows the progress and the messages; this one keeps the backdrop.
    ShowWindow(SW_HIDE);
    CWnd* pOwner = GetParent();
    DWORD dwStartError = ERROR_SUCCESS;
    m_nExitCode = RunSetupElevated(m_strArchive, m_options, strDestFolder,
                                   pOwner ? pOwner->GetSafeHwnd() : m_hWnd, m_pRunLog, &dwStartError);
    if (m_nExitCode == kExitInstalled) {
        // The product's first run has the user's own rights, not the administrator's.
        if (m_installer.StartProgramAfterRun(strDestFolder))
            m_installer.Note("Started the program with the user's own rights");
    } else if (dwStartError != ERROR_SUCCESS && dwStartError != ERROR_CANCELLED) {
        // The elevated process tells its own failures; one that never ran is told here.
        CString strFormat, strText;
        strFormat.LoadString(IDS_NOT_ELEVATED);
        strText.Format(strFormat, SystemErrorText(dwStartError).c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONERROR);
    }
}

void CSetupDlg::OnCancel()
{
    // The exit code stays kExitCancelled, or kExitDamagedSetup after a failed load.
    m_installer.Note("Cancelled");
    CDialog::OnCancel();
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

void CSetupDlg::OnDpiChanged(UINT nDpi, const RECT* pSuggested)
{
    CDialog::OnDpiChanged(nDpi, pSuggested);
    SetIconsForDpi();
}

void CSetupDlg::SetIconsForDpi()
{
    auto setIcon = [this](int nType, int nMetric, HICON& rOwned) {
        int nSize = AfxGetSystemMetricForDpi(nMetric, GetDpi());
        auto hIcon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, nSize, nSize, 0));
        if (!hIcon)
            return;
        SendMessage(WM_SETICON, nType, reinterpret_cast<LPARAM>(hIcon));
        if (rOwned)
            DestroyIcon(rOwned);
        rOwned = hIcon;
    };
    setIcon(ICON_BIG, SM_CXICON, m_hBigIcon);
    setIcon(ICON_SMALL, SM_CXSMICON, m_hSmallIcon);
}

HCURSOR CSetupDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}
