// CInstaller::LoadScript: checks the archive file and reads what the main dialog shows.
#include "installer.h"

#include "engine_literals.h"
#include "framework/wide_text.h"
#include "script/script_layout.h"

namespace {

// The first line of a text, without its line end (LF or CR LF).
CString FirstLine(const std::string& strText)
{
    std::string line = strText.substr(0, strText.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return CString(line.c_str());
}

}  // namespace

bool CInstaller::LoadScript(const CString& strArchive, SetupSummary* pSummary)
{
    ArchiveTrailer trailer;
    if (!m_setup.Open(strArchive, &trailer)) {
        FailedOnFile(m_setup.File());
        return false;
    }

    // Both entries are read into memory from the held file; an entry that cannot be read
    // leaves its text empty, and an empty script fails at the folder code below. A read error
    // of the file itself ends the load.
    std::string strScript, strIntro;
    ReadArchiveEntry(m_setup.Entries(), trailer.nScriptOffset, kMaxScriptSize, &strScript);
    if (FailedOnFile(m_setup.File()))
        return false;
    SetScript(std::move(strScript));
    pSummary->strTitle = LocalScriptString(kSectionMain, kKeyTitle, "");

    ReadArchiveEntry(m_setup.Entries(), trailer.nIntroOffset, kMaxIntroSize, &strIntro);
    if (FailedOnFile(m_setup.File()))
        return false;
    pSummary->strIntro = FirstLine(m_bUnicodeScript ? strIntro : Utf8FromAnsi(strIntro));
    std::string strLocalIntro;
    if (FindLocalKey(kSectionMain, kKeyLocalIntro, &strLocalIntro))
        pSummary->strIntro = m_script.GetString(kSectionMain, strLocalIntro, "", kMaxIntroSize).c_str();

    // A script that claims more entries than a script can hold is damaged.
    if (ScriptInt(kSectionMain, kKeyEntryCount, 0) > kMaxEntryCount)
        return false;
    int nFolderCode = ScriptInt(kSectionMain, kKeyTargetFolderCode, -1);
    if (nFolderCode == -1)
        return false;

    CString strSubPath = ScriptString(kSectionMain, kKeyTargetSubPath, "");
    pSummary->strTargetFolder = ResolvePath(nFolderCode, strSubPath);
    pSummary->bChooseFolder = ScriptBool(kSectionMain, kKeyChooseFolder, false);
    EarlierInstall earlier;
    pSummary->bUpdate = FindInstalledProduct(&earlier);
    pSummary->strInstalledVersion = earlier.strVersion;
    pSummary->strVersion = ScriptString(kSectionMain, kKeyVersion, "");
    pSummary->allowedScopes = ParseAllowedScopes(ScriptString(kSectionMain, kKeyInstallFor, ""));
    pSummary->installedScope = FindInstalledScope();
    return true;
}
