// CInstaller's life, its script held in memory, and its entry numbering.
#include "installer.h"

#include "engine_literals.h"
#include "archive/content_crc.h"
#include "folder_creator.h"
#include "framework/process_token.h"
#include "framework/wide_text.h"
#include "script/ini_text_decode.h"
#include "script/script_layout.h"

CInstaller::CInstaller() : m_bElevated(IsProcessElevated()) {}

CInstaller::~CInstaller() = default;

void CInstaller::SetScript(const std::string& strText)
{
    // A script with a byte order mark is Unicode; one without is in the ANSI code page, as the
    // setup programs of earlier builders wrote it.
    m_bUnicodeScript = HasIniTextMark(strText);
    m_script = IniText(m_bUnicodeScript ? strText : Utf8FromAnsi(strText));
}

CString CInstaller::ScriptString(const CString& strSection, const char* pszKey, const CString& strDefault) const
{
    return CString(m_script.GetString(strSection.str(), pszKey, strDefault.str()).c_str());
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

CString CInstaller::MakeFolder(const CString& strFolder)
{
    if (!m_madeFolders.insert(IniNameKey(strFolder.str())).second)
        return CString();
    CFolderCreator folderCreator;
    return strFolder.Left(folderCreator.CreateFolder(strFolder));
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
