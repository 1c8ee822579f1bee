// AfxMessageBox over MessageBoxW.
#include "message_box.h"

#include "common_controls.h"
#include "cstring.h"
#include "translation.h"
#include "wide_text.h"
#include "win_app.h"
#include "wnd.h"

int AfxMessageBox(const char* lpszText, UINT nType, UINT)
{
    // MessageBoxW disables an enabled owner while it runs and enables it again afterwards,
    // so an owner that someone else keeps disabled stays disabled.
    const std::wstring text = WideFromUtf8(lpszText), caption = WideFromUtf8(AfxGetAppName().str());
    AfxInitCommonControls();
    return MessageBoxW(AfxGetSafeOwnerHandle(nullptr), text.c_str(), caption.c_str(), nType | MessageBoxReadingFlags());
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strPrompt;
    strPrompt.LoadString(nIDPrompt);
    return AfxMessageBox(strPrompt.c_str(), nType, nIDHelp);
}
