// CFileDialog over GetOpenFileNameW / GetSaveFileNameW.
#include "file_dialog.h"

#include "dll_search.h"
#include "wide_text.h"
#include "wnd.h"

namespace {
constexpr size_t kFileNameCapacity = 4096;

using FileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);

// comdlg32 is loaded when a file dialog first opens, not imported: most runs never show one, and
// loading it at start brings in the print spooler's libraries too (5.6 MiB of memory under Wine).
FileNameFn FileDialogFunction(BOOL bOpenFileDialog)
{
    static HMODULE s_hComdlg = AfxLoadSystemLibrary(L"comdlg32.dll");
    if (!s_hComdlg)
        return nullptr;
    return reinterpret_cast<FileNameFn>(reinterpret_cast<void*>(
        GetProcAddress(s_hComdlg, bOpenFileDialog ? "GetOpenFileNameW" : "GetSaveFileNameW")));
}
}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd* pParentWnd)
    : m_ofn(), m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(WideFromUtf8(lpszDefExt)),
      m_fileName(kFileNameCapacity, L'\0'), m_pParentWnd(pParentWnd)
{
    const std::wstring fileName = WideFromUtf8(lpszFileName);
    fileName.copy(m_fileName.data(), kFileNameCapacity - 1);
    if (lpszFilter) {
        m_filter = WideFromUtf8(lpszFilter);
        for (wchar_t& c : m_filter)
            if (c == L'|')
                c = L'\0';
        m_filter += L'\0';
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = AfxGetSafeOwnerHandle(m_pParentWnd);
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    FileNameFn pShowDialog = FileDialogFunction(m_bOpenFileDialog);
    return pShowDialog && pShowDialog(&m_ofn) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return Utf8FromWide(m_fileName.data());
}
