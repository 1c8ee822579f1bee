// CVolumePromptDlg: the modal dialog that asks where the next continuation volume is.
//
// It suggests a path (folder followed by file name), lets the user edit it or browse for the
// file, and hands back the text confirmed with OK; it does not check it. Each DoModal offers
// the suggestion again, so a second showing after a wrong path starts from the suggestion.
#pragma once

#include "framework/dialog.h"

class CVolumePromptDlg : public CDialog {
public:
    // nVolumeIndex: 1 for the first continuation volume; the prompt shows nVolumeIndex + 1.
    CVolumePromptDlg(const CString& strFolder, const CString& strFileName, int nVolumeIndex,
                     CWnd* pParent = nullptr);

    // The text of the path field at the last OK; empty before the first one.
    CString GetVolumePath() const { return m_strVolumePath; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The browse button: the chosen file's full path replaces the path field.
    void OnBrowse();

private:
    CString m_strVolumePath;
    CString m_strFolder;
    CString m_strFileName;
    int m_nVolumeIndex;
};
