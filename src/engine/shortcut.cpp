// CreateShortcut through the shell's link object (IShellLinkA, saved with IPersistFile).
#include "shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include "com_ptr.h"

bool CreateShortcut(const CString& strLinkPath, const CString& strTarget, const CString& strArguments)
{
    // A path that does not fit the buffer would reach Save unterminated: refuse it first.
    int nWideLength = MultiByteToWideChar(CP_ACP, 0, strLinkPath, -1, nullptr, 0);
    if (nWideLength <= 0 || nWideLength > MAX_PATH)
        return false;

    CComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.OutParam())))
        return false;
    CComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.OutParam())))
        return false;

    CString strDescription = GetPathFileName(strLinkPath);
    link->SetPath(strTarget);
    link->SetArguments(strArguments);
    link->SetDescription(strDescription);

    WCHAR wszLinkPath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, strLinkPath, -1, wszLinkPath, MAX_PATH);
    HRESULT hr = persist->Save(wszLinkPath, TRUE);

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
