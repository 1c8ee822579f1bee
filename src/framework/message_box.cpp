// AfxMessageBox over MessageBoxA.
#include "message_box.h"

#include "cstring.h"
#include "win_app.h"
#include "wnd.h"

int AfxMessageBox(const char* lpszText, UINT nType, UINT)
{
    // MessageBoxA disables an enabled owner while it runs and enables it again afterwards,
    // so an owner that someone else keeps disabled stays disabled.
    return MessageBoxA(AfxGetSafeOwnerHandle(nullptr), lpszText, AfxGetAppName().c_str(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strPrompt;
    strPrompt.LoadString(nIDPrompt);
    return AfxMessageBox(strPrompt.c_str(), nType, nIDHelp);
}
