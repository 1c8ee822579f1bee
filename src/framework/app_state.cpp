// Which application object runs, and its name. Kept apart from WinMain (win_app.cpp) so that a
// program with its own WinMain can still show framework message boxes.
#include "win_app.h"

#include "app_state.h"
#include "file_system_path.h"

namespace {
CWinApp* g_pApp = nullptr;  // one thread, one application object
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

void AfxSetApp(CWinApp* pApp)
{
    g_pApp = pApp;
}

CString AfxGetModuleTitle()
{
    CString strPath = ProgramFilePath();
    CString strTitle = strPath.Mid(strPath.ReverseFind('\\') + 1);
    int nDot = strTitle.ReverseFind('.');
    return nDot > 0 ? strTitle.Left(nDot) : strTitle;
}

CString AfxGetAppName()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pszAppName && *pApp->m_pszAppName)
        return CString(pApp->m_pszAppName);
    return AfxGetModuleTitle();
}
