// Choosing the uninstaller's language from the texts it carries.
#include "uninstall_language.h"

#include <windows.h>
#include <string>

#include "framework/resources.h"
#include "framework/translation.h"
#include "res/resource.h"

namespace {

// The language pack among the program's resources; empty when it has none.
std::string PackResource()
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hInfo = FindResourceW(hModule, MAKEINTRESOURCEW(IDR_UNINSTALL_TEXTS), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    const char* pBytes = hData ? static_cast<const char*>(LockResource(hData)) : nullptr;
    return pBytes ? std::string(pBytes, SizeofResource(hModule, hInfo)) : std::string();
}

}  // namespace

void ChooseUninstallLanguage()
{
    const std::string strPack = PackResource();
    UseTranslation(strPack, MatchLanguage(PackLanguages(strPack), UserLanguageTag()));
    SetProcessDefaultLayout(IsRightToLeftLanguage() ? LAYOUT_RTL : 0);
}
