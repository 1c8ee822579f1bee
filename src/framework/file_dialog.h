// CFileDialog: the system's file-open (or save) dialog.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <string>
#include <vector>
#include "cstring.h"

class CWnd;

class CFileDialog {
public:
    // lpszFilter: pairs "Description|*.ext|" ending with "|", or NULL for all files.
    explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise (also when the dialog fails).
    INT_PTR DoModal();
    // The full path of the chosen file.
    CString GetPathName() const;

    OPENFILENAMEW m_ofn;

private:
    BOOL m_bOpenFileDialog;
    std::wstring m_strDefExt;
    std::wstring m_filter;  // NUL-separated, as OPENFILENAME wants it
    std::vector<wchar_t> m_fileName;
    CWnd* m_pParentWnd;
};
