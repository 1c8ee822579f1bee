// Reading a language pack and answering the program's text lookups from the chosen language.
#include "translation.h"

#include <windows.h>
#include <cstring>
#include <utility>

#include "wide_text.h"

namespace {

std::string g_strTag;
// The chosen language's texts by key, escapes undone: a few dozen, looked up a few times each.
std::vector<std::pair<std::string, std::string>> g_texts;

bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The language part of a tag: "pt" of "pt-BR" (also of "pt_BR").
std::string PrimaryLanguage(const std::string& strTag)
{
    return strTag.substr(0, strTag.find_first_of("-_"));
}

// One pass over the pack's lines: each section's tag goes to *pTags when given, and the texts of
// section strTag (when not empty) to g_texts.
void ReadPack(const std::string& strPack, std::vector<std::string>* pTags, const std::string& strTag)
{
    bool bWanted = false;
    for (const char* p = strPack.c_str(); *p;) {
        const char* pEnd = p + strcspn(p, "\r\n");
        const char* pNext = pEnd + strspn(pEnd, "\r\n");
        if (*p == '[' && pEnd > p + 1 && pEnd[-1] == ']') {
            std::string strSection(p + 1, pEnd - 1);
            bWanted = !strTag.empty() && strSection == strTag;
            if (pTags)
                pTags->push_back(strSection);
        } else if (const char* pEquals = bWanted ? static_cast<const char*>(memchr(p, '=', pEnd - p)) : nullptr) {
            std::string strText;
            for (const char* q = pEquals + 1; q < pEnd; ++q) {
                char ch = *q;
                if (ch == '\\' && q + 1 < pEnd) {
                    ch = *++q;
                    ch = ch == 'n' ? '\n' : ch == 't' ? '\t' : ch;
                }
                strText += ch;
            }
            g_texts.emplace_back(std::string(p, pEquals), strText);
        }
        p = pNext;
    }
}

}  // namespace

std::vector<std::string> PackLanguages(const std::string& strPack)
{
    std::vector<std::string> tags;
    ReadPack(strPack, &tags, std::string());
    return tags;
}

std::string MatchLanguage(const std::vector<std::string>& available, const std::string& strWanted)
{
    for (const std::string& tag : available)
        if (SameNoCase(tag, strWanted))
            return tag;
    for (const std::string& tag : available)
        if (SameNoCase(PrimaryLanguage(tag), PrimaryLanguage(strWanted)))
            return tag;
    return std::string();
}

std::string UserLanguageTag()
{
    const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    wchar_t szLanguage[16] = L"", szCountry[16] = L"";
    if (!GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, szLanguage, 16))
        return std::string();
    std::string strTag = Utf8FromWide(szLanguage).str();
    if (GetLocaleInfoW(lcid, LOCALE_SISO3166CTRYNAME, szCountry, 16) && szCountry[0])
        strTag += "-" + Utf8FromWide(szCountry).str();
    return strTag;
}

bool UseTranslation(const std::string& strPack, const std::string& strTag)
{
    g_texts.clear();
    ReadPack(strPack, nullptr, strTag);
    g_strTag = g_texts.empty() ? std::string() : strTag;
    return !g_texts.empty();
}

const std::string& TranslationTag()
{
    return g_strTag;
}

bool FindTranslatedString(UINT nId, CString* pstrText)
{
    // Numbers as CString::Format writes them: the library's own conversion brings its digit tables.
    CString strKey;
    strKey.Format("%u", nId);
    for (const auto& [strTextKey, strText] : g_texts) {
        if (strTextKey == strKey.str() && !strText.empty()) {
            *pstrText = strText;
            return true;
        }
    }
    return false;
}

void TranslateDialog(HWND hDlg, UINT nTemplate)
{
    CString strPrefix;
    strPrefix.Format("%u.", nTemplate);
    for (const auto& [strKey, strText] : g_texts) {
        if (strKey.compare(0, strPrefix.str().size(), strPrefix.str()) != 0)
            continue;
        const int nControl = atoi(strKey.c_str() + strPrefix.GetLength());
        const std::wstring text = WideFromUtf8(strText);
        if (nControl == 0)
            SetWindowTextW(hDlg, text.c_str());
        else
            SetDlgItemTextW(hDlg, nControl, text.c_str());
    }
    // In a mirrored dialog the edit boxes hold paths, which read left to right.
    if (!IsRightToLeftLanguage())
        return;
    for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        wchar_t szClass[8] = L"";
        if (GetClassNameW(hChild, szClass, 8) && lstrcmpiW(szClass, L"Edit") == 0)
            SetWindowLongPtrW(hChild, GWL_EXSTYLE, GetWindowLongPtrW(hChild, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
    }
}

bool IsRightToLeftLanguage()
{
    const std::string strPrimary = PrimaryLanguage(g_strTag);
    return strPrimary == "ar" || strPrimary == "fa" || strPrimary == "he" || strPrimary == "ur";
}

BYTE ScriptCharset()
{
    static const struct {
        char szLanguage[3];
        BYTE nCharset;
    } kCharsets[] = {{"ja", SHIFTJIS_CHARSET}, {"ko", HANGEUL_CHARSET},  {"zh", GB2312_CHARSET},
                     {"ru", RUSSIAN_CHARSET},  {"ar", ARABIC_CHARSET},   {"tr", TURKISH_CHARSET},
                     {"pl", EASTEUROPE_CHARSET}};
    const std::string strPrimary = PrimaryLanguage(g_strTag);
    for (const auto& c : kCharsets)
        if (strPrimary == c.szLanguage)
            return c.nCharset;
    return DEFAULT_CHARSET;
}

UINT MessageBoxReadingFlags()
{
    return IsRightToLeftLanguage() ? MB_RTLREADING | MB_RIGHT : 0;
}
