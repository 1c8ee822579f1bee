// Reading a language pack and answering the program's text lookups from the chosen language.
#include "translation.h"

#include <windows.h>
#include <utility>

#include "wide_text.h"

namespace {

std::string g_strTag;
// The chosen language's texts by key, escapes undone: a few dozen, looked up a few times each.
std::vector<std::pair<std::string, std::string>> g_texts;

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The language part of a tag: "pt" of "pt-BR" (also of "pt_BR").
std::string PrimaryLanguage(const std::string& strTag)
{
    return strTag.substr(0, strTag.find_first_of("-_"));
}

std::string Unescaped(const std::string& strValue)
{
    std::string text;
    for (size_t i = 0; i < strValue.size(); ++i) {
        char ch = strValue[i];
        if (ch == '\\' && i + 1 < strValue.size()) {
            char next = strValue[++i];
            ch = next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        text += ch;
    }
    return text;
}

// Calls visit(section, key, value) for each "key=value" line of the pack, blanks trimmed.
template <class Visit>
void ForEachPackLine(const std::string& strPack, Visit visit)
{
    std::string strSection;
    size_t nStart = 0;
    while (nStart < strPack.size()) {
        size_t nEnd = strPack.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPack.size();
        std::string line = strPack.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            strSection = line.substr(1, line.size() - 2);
            visit(strSection, std::string(), std::string());
            continue;
        }
        size_t nEquals = line.find('=');
        if (nEquals != std::string::npos)
            visit(strSection, line.substr(0, nEquals), line.substr(nEquals + 1));
    }
}

}  // namespace

std::vector<std::string> PackLanguages(const std::string& strPack)
{
    std::vector<std::string> tags;
    ForEachPackLine(strPack, [&tags](const std::string& strSection, const std::string& strKey, const std::string&) {
        if (strKey.empty())
            tags.push_back(strSection);
    });
    return tags;
}

std::string MatchLanguage(const std::vector<std::string>& available, const std::string& strWanted)
{
    for (const std::string& tag : available)
        if (SameNoCase(tag, strWanted))
            return tag;
    const std::string strPrimary = PrimaryLanguage(strWanted);
    for (const std::string& tag : available)
        if (SameNoCase(PrimaryLanguage(tag), strPrimary))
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
    g_strTag.clear();
    if (strTag.empty())
        return false;
    ForEachPackLine(strPack, [&strTag](const std::string& strSection, const std::string& strKey,
                                       const std::string& strValue) {
        if (!strKey.empty() && strSection == strTag)
            g_texts.emplace_back(strKey, Unescaped(strValue));
    });
    if (!g_texts.empty())
        g_strTag = strTag;
    return !g_texts.empty();
}

const std::string& TranslationTag()
{
    return g_strTag;
}

bool FindTranslatedString(UINT nId, CString* pstrText)
{
    const std::string strKey = std::to_string(nId);
    for (const auto& [strTextKey, strText] : g_texts) {
        if (strTextKey == strKey && !strText.empty()) {
            *pstrText = strText;
            return true;
        }
    }
    return false;
}

void TranslateDialog(HWND hDlg, UINT nTemplate)
{
    const std::string strPrefix = std::to_string(nTemplate) + ".";
    for (const auto& [strKey, strText] : g_texts) {
        if (strKey.compare(0, strPrefix.size(), strPrefix) != 0)
            continue;
        const int nControl = atoi(strKey.c_str() + strPrefix.size());
        const std::wstring text = WideFromUtf8(strText);
        if (nControl == 0)
            SetWindowTextW(hDlg, text.c_str());
        else
            SetDlgItemTextW(hDlg, nControl, text.c_str());
    }
}

bool IsRightToLeftLanguage()
{
    const std::string strPrimary = PrimaryLanguage(g_strTag);
    for (const char* pszScript : {"ar", "fa", "he", "ur"})
        if (SameNoCase(strPrimary, pszScript))
            return true;
    return false;
}

UINT MessageBoxReadingFlags()
{
    return IsRightToLeftLanguage() ? MB_RTLREADING | MB_RIGHT : 0;
}
