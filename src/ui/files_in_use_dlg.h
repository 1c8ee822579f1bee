// CFilesInUseDlg: the modal dialog that names the applications holding files the run must replace
// (or the files, where the system names no application) and asks what to do: close them and go
// on, look again, or cancel. DoModal returns IDC_IN_USE_CLOSE, IDC_IN_USE_RETRY or IDCANCEL.
#pragma once

#include <vector>
#include "framework/dialog.h"

class CFilesInUseDlg : public CDialog {
public:
    // bApplications: strItems are applications, else files.
    CFilesInUseDlg(const std::vector<CString>& strItems, bool bApplications, CWnd* pParent = nullptr);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    const std::vector<CString>& m_strItems;
    bool m_bApplications;
};
