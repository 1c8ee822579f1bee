// CInstaller's life (the working copy of the setup script it owns) and its entry numbering.
#include "installer.h"

#include "script/ini_file.h"
#include "script/script_layout.h"

CInstaller::CInstaller(const CString& strScriptPath)
    : m_strScriptPath(strScriptPath), m_pScript(nullptr), m_installedFiles(10)
{
    DeleteFileA(m_strScriptPath);
    if (!strScriptPath.IsEmpty())
        m_pScript = new CIniFile(strScriptPath);
}

CInstaller::~CInstaller()
{
    delete m_pScript;
    if (!m_strScriptPath.IsEmpty())
        DeleteFileA(m_strScriptPath);
}

int CInstaller::GetEntryCount()
{
    return m_pScript->GetInt(kSectionMain, kKeyEntryCount, 0);
}

CString CInstaller::GetEntrySection(int nEntry)
{
    // Entries are numbered from 1; their sections from 0.
    CString strSection;
    strSection.Format(kEntrySectionFormat, kEntrySectionPrefix, nEntry - 1);
    return strSection;
}
