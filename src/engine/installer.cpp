// CInstaller's life: the working copy of the setup script it owns.
#include "installer.h"

#include "../script/ini_file.h"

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
