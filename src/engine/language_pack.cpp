// Finding the language pack through the setup script, before anything is shown.
#include "language_pack.h"

#include "engine_literals.h"
#include "run_report.h"
#include "setup_archive.h"
#include "script/ini_text.h"
#include "script/script_layout.h"

std::string ReadLanguagePack(const CString& strArchive)
{
    CRunReport report;
    CSetupArchive setup(report);
    ArchiveTrailer trailer;
    std::string strScript, strPack;
    if (!setup.Open(strArchive, &trailer) ||
        !ReadArchiveEntry(setup.Entries(), trailer.nScriptOffset, kMaxScriptSize, &strScript))
        return std::string();
    // [Setup] comes first and the entries after it: only that part is parsed here, so that a
    // script of many entries is not parsed twice.
    const size_t nEntries = strScript.find(std::string("\n[") + kEntrySectionPrefix);
    if (nEntries != std::string::npos)
        strScript.resize(nEntries);
    const int nOffset = IniText(strScript).GetInt(kSectionMain, kKeyLanguagePack, 0);
    if (nOffset <= 0 || !ReadArchiveEntry(setup.Entries(), nOffset, kMaxLanguagePackSize, &strPack))
        return std::string();
    return strPack;
}
