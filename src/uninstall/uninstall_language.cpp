// Choosing the uninstaller's language from the texts it carries.
#include "uninstall_language.h"

#include <windows.h>
#include <string>

#include "framework/resources.h"
#include "framework/translation.h"
#include "res/resource.h"

void ChooseUninstallLanguage()
{
    const std::string strPack = AfxResourceBytes(IDR_UNINSTALL_TEXTS, MAKEINTRESOURCEW(10));  // RT_RCDATA
    UseTranslation(strPack, MatchLanguage(PackLanguages(strPack), UserLanguageTag()));
    SetProcessDefaultLayout(IsRightToLeftLanguage() ? LAYOUT_RTL : 0);
}
