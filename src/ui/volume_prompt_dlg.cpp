// CVolumePromptDlg: the prompt's texts, browsing and confirming.
#include "volume_prompt_dlg.h"

#include "framework/file_dialog.h"
#include "res/resource.h"
#include "ui_literals.h"

CVolumePromptDlg::CVolumePromptDlg(const CString& strFolder, const CString& strFileName, int nVolumeIndex,
                                   CWnd* pParent)
    : CDialog(IDD_VOLUME_PROMPT, pParent), m_strFolder(strFolder), m_strFileName(strFileName),
      m_nVolumeIndex(nVolumeIndex)
{
}

BOOL CVolumePromptDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strPrompt;
    strPrompt.LoadString(IDS_VOLUME_PROMPT);
    CString strNumber;
    strNumber.Format(kVolumeNumberFormat, m_nVolumeIndex + 1);
    SetDlgItemText(IDC_VOLUME_PROMPT, strPrompt + strNumber);
    SetDlgItemText(IDC_VOLUME_PATH, m_strFolder + m_strFileName);
    return TRUE;
}

BOOL CVolumePromptDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_VOLUME_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CVolumePromptDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, nullptr, m_strFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr);
    if (dlg.DoModal() == IDOK)
        SetDlgItemText(IDC_VOLUME_PATH, dlg.GetPathName());
}

void CVolumePromptDlg::OnOK()
{
    GetDlgItemText(IDC_VOLUME_PATH, m_strVolumePath);
    CDialog::OnOK();
}
