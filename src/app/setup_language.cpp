// Choosing the setup program's language from its pack, the command line and the user's UI language.
#include "setup_language.h"

#include <windows.h>
#include <cstdlib>
#include <cstring>

#include "engine/language_pack.h"
#include "framework/translation.h"
#include "framework/win_app.h"
#include "res/resource.h"

void ChooseSetupLanguage(const CString& strArchive, const CString& strRequested)
{
    const std::string strPack = ReadLanguagePack(strArchive);
    const std::string strWanted = strRequested.IsEmpty() ? UserLanguageTag() : strRequested.str();
    UseTranslation(strPack, strPack.empty() ? std::string() : MatchLanguage(PackLanguages(strPack), strWanted));
    // Every window made from here on, the message boxes' too, is laid out right to left.
    SetProcessDefaultLayout(IsRightToLeftLanguage() ? LAYOUT_RTL : 0);
    CString strName;
    CWinApp* pApp = AfxGetApp();
    if (pApp && strName.LoadString(IDS_SETUP_NAME)) {
        free(const_cast<char*>(pApp->m_pszAppName));
        pApp->m_pszAppName = _strdup(strName);
    }
}
