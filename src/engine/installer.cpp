// CInstaller's life, its script held in memory, and its entry numbering.
#include "installer.h"

#include "engine_literals.h"
#include "archive/content_crc.h"
#include "folder_creator.h"
#include "framework/process_token.h"
#include "framework/translation.h"
#include "framework/wide_text.h"
#include "script/ini_text_decode.h"
#include "script/script_layout.h"

CInstaller::CInstaller() : m_bElevated(IsProcessElevated()) {}

CInstaller::~CInstaller() = default;

void CInstaller::SetScript(std::string strText)
{
    // A script with a byte order mark is Unicode; one without is in the ANSI code page, as the
    // setup programs of earlier builders wrote it.
    m_bUnicodeScript = HasIniTextMark(strText);
    // The script of many entries is large: the one before goes first, and the text is moved
    // rather than copied (text in the ANSI code page is converted unless it is ASCII).
    m_script = IniText();
    if (!m_bUnicodeScript && !IsAsciiText(strText))
        strText = Utf8FromAnsi(strText);
    m_script = IniText(std::move(strText));
}

CString CInstaller::ScriptString(const CString& strSection, const char* pszKey, const CString& strDefault) const
{
    return CString(m_script.GetString(strSection.str(), pszKey, strDefault.str()).c_str());
}

bool CInstaller::FindLocalKey(const CString& strSection, const char* pszKey, std::string* pstrKey) const
{
    const std::string strTag = TranslationTag().empty() ? std::string("en") : TranslationTag();
    for (const std::string& strLanguage : {strTag, strTag.substr(0, strTag.find('-'))}) {
        *pstrKey = std::string(pszKey) + kLocalKeySeparator + strLanguage;
        if (m_script.HasKey(strSection.str(), *pstrKey))
            return true;
    }
    return false;
}

CString CInstaller::LocalScriptString(const CString& strSection, const char* pszKey, const CString& strDefault) const
{
    std::string strKey;
    return ScriptString(strSection, FindLocalKey(strSection, pszKey, &strKey) ? strKey.c_str() : pszKey, strDefault);
}

int CInstaller::ScriptInt(const CString& strSection, const char* pszKey, int nDefault) const
{
    return m_script.GetInt(strSection.str(), pszKey, nDefault);
}

bool CInstaller::ScriptSolidSpan(const CString& strSection, SolidSpan* pSpan) const
{
    // A span that cannot be (a size missing) stays one: its extraction fails as damaged.
    pSpan->nPos = ScriptInt(strSection, kKeySolidPos, -1);
    pSpan->nSize = ScriptInt(strSection, kKeyContentSize, -1);
    return pSpan->nPos >= 0;
}

bool CInstaller::ScriptSha256(const CString& strSection, const char* pszKey, Sha256Digest* pDigest) const
{
    return ParseSha256(ScriptString(strSection, pszKey, "").c_str(), pDigest);
}

bool CInstaller::ScriptCrc(const CString& strSection, const char* pszKey, uint32_t* pnCrc) const
{
    return ParseCrc32(ScriptString(strSection, pszKey, "").c_str(), pnCrc);
}

bool CInstaller::ScriptBool(const CString& strSection, const char* pszKey, bool bDefault) const
{
    return ScriptInt(strSection, pszKey, bDefault ? 1 : 0) > 0;
}

bool CInstaller::TryMakeFolder(const CString& strFolder, CString* pstrMade, FolderRefusal* pRefusal)
{
    if (m_pHeldFolders) {
        bool bHeld = m_pHeldFolders->Hold(strFolder, pstrMade, pRefusal);
        if (!pstrMade->IsEmpty() && m_pHeldFolders->Protects(*pstrMade))
            Note("Folder made for administrators to change: " + *pstrMade);
        // A folder that cannot be made or opened fails where it is written to, as in any run.
        if (bHeld || pRefusal->bLink) {
            if (bHeld)
                m_undo.MadeFolders(strFolder, *pstrMade);
            return bHeld;
        }
    }
    CString strHeldMade = *pstrMade;
    CFolderCreator folderCreator;
    *pstrMade = strFolder.Left(folderCreator.CreateFolder(strFolder));
    if (pstrMade->IsEmpty())
        *pstrMade = strHeldMade;
    m_undo.MadeFolders(strFolder, *pstrMade);
    return true;
}

bool CInstaller::MakeFolder(const CString& strFolder, CString* pstrMade)
{
    CString strMade;
    if (pstrMade)
        pstrMade->Empty();
    if (m_madeFolders.Contains(IniNameKey(strFolder.str())))
        return true;
    FolderRefusal refusal;
    while (!TryMakeFolder(strFolder, &strMade, &refusal)) {
        if (!AskRetryFolder(refusal))
            return false;
    }
    m_madeFolders.Add(IniNameKey(strFolder.str()));
    if (pstrMade)
        *pstrMade = strMade;
    return true;
}

// A script the setup program reads cannot hold more entry sections than the bound allows.
static_assert(kMaxEntryCount >= kMaxScriptSize / 9, "every entry's section takes 9 bytes at least");

int CInstaller::GetEntryCount()
{
    // A damaged count has no entries: LoadScript refuses such a script, and no loop or sum over
    // the entries may come near INT_MAX.
    int nCount = ScriptInt(kSectionMain, kKeyEntryCount, 0);
    return nCount <= kMaxEntryCount ? nCount : 0;
}

CString CInstaller::GetEntrySection(int nEntry)
{
    // Entries are numbered from 1; their sections from 0.
    CString strSection;
    strSection.Format(kEntrySectionFormat, kEntrySectionPrefix, nEntry - 1);
    return strSection;
}
