// CreateShortcut through the shell's link object (IShellLinkW, saved with IPersistFile).
#include "shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include "com_ptr.h"
#include "framework/wide_text.h"

bool CreateShortcut(const CString& strLinkPath, const CString& strTarget, const CString& strArguments)
{
    // The shell refuses or cuts link and target paths beyond MAX_PATH, and takes neither in the
    // \\?\ form: refuse them first.
    const std::wstring linkPath = WideFromUtf8(strLinkPath.str());
    const std::wstring target = WideFromUtf8(strTarget.str());
    if (linkPath.empty() || linkPath.size() + 1 > MAX_PATH || target.size() + 1 > MAX_PATH)
        return false;

    CComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.OutParam())))
        return false;
    CComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.OutParam())))
        return false;

    CString strDescription = GetPathFileName(strLinkPath);
    link->SetPath(target.c_str());
    link->SetArguments(WideFromUtf8(strArguments.str()).c_str());
    link->SetDescription(WideFromUtf8(strDescription.str()).c_str());

    HRESULT hr = persist->Save(linkPath.c_str(), TRUE);

    // IPersistFile first, then the link itself.
    persist.Release();
    link.Release();
    return SUCCEEDED(hr);
}

CString GetPathFileName(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash < 0 ? strPath : strPath.Mid(nSlash + 1);
}

CString GetPathFileTitle(const CString& strPath)
{
    CString strName = GetPathFileName(strPath);
    int nDot = strName.ReverseFind('.');
    return nDot < 0 ? strName : strName.Left(nDot);
}
