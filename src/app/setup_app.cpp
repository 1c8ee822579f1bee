// Start-up of the setup program: name, OLE, backdrop, main dialog, end.
#include "setup_app.h"

#include <cstdlib>
#include <cstring>
#include "app_literals.h"
#include "backdrop_wnd.h"
#include "setup_dlg.h"
#include "script/folders.h"

BOOL CSetupApp::InitInstance()
{
    // The name captions every message box; the framework frees it the same way.
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kAppName);

    // Shortcuts are made through COM on this thread.
    AfxOleInit();

    CBackdropWnd backdrop(kAppName);
    m_pMainWnd = &backdrop;
    {
        CSetupDlg dlg(GetModulePath());
        dlg.DoModal();
    }
    // The backdrop goes with this frame; nothing may reach it through the main window after.
    m_pMainWnd = nullptr;
    return FALSE;
}
