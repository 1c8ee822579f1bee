// The CInstaller members that follow from the run's scope: its destination, the refusals before
// a per-user run writes anything, and the program started at the end by whoever runs it.
#include "installer.h"

#include "engine_literals.h"
#include "framework/file_system_path.h"
#include "framework/message_box.h"
#include "framework/reg_key.h"
#include "install_log/product_key.h"
#include "res/resource.h"
#include "run_program.h"
#include "script/folders.h"
#include "script/script_layout.h"

namespace {

CString FormatText(UINT nId, const CString& strFirst, const CString& strSecond = CString())
{
    CString strFormat, strText;
    strFormat.LoadString(nId);
    strText.Format(strFormat, strFirst.c_str(), strSecond.c_str());
    return strText;
}

bool ProductKeyExists(HKEY hRoot, const CString& strId)
{
    CRegKey key;
    return key.Open(hRoot, ProductSubKey(strId)) == ERROR_SUCCESS;
}

bool StartsWithFolder(const CString& strPath, const CString& strFolder)
{
    return !strFolder.IsEmpty() && strPath.GetLength() >= strFolder.GetLength() &&
           strPath.Left(strFolder.GetLength()).CompareNoCase(strFolder) == 0;
}

}  // namespace

InstallScope CInstaller::GetScope() const
{
    if (m_bScopeSet)
        return m_scope;
    return m_bElevated ? InstallScope::machine : InstallScope::user;
}

CString CInstaller::GetSetupFolder() const
{
    return GetScope() == InstallScope::user ? GetUserSetupFolder() : GetWindowsFolder();
}

CString CInstaller::DefaultDestination(InstallScope scope)
{
    int nFolderCode = ScriptInt(kSectionMain, kKeyTargetFolderCode, -1);
    CString strSubPath = ScriptString(kSectionMain, kKeyTargetSubPath, "");
    // Program Files is the machine's; a user's own programs go below %LOCALAPPDATA%.
    if (scope == InstallScope::user && nFolderCode == kFolderFixed)
        return WithTrailingBackslash(GetUserProgramsFolder() + strSubPath);
    return ResolvePath(nFolderCode, strSubPath);
}

InstalledScope CInstaller::FindInstalledScope() const
{
    CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    if (!IsUsableProductId(strId))
        return InstalledScope::none;
    if (ProductKeyExists(HKEY_LOCAL_MACHINE, strId))
        return InstalledScope::machine;
    if (ProductKeyExists(HKEY_CURRENT_USER, strId))
        return InstalledScope::user;
    return InstalledScope::none;
}

CString CInstaller::TakeDestination(CString strDestFolder)
{
    // Another destination takes the script's folder's place for every entry inside it.
    CString strScriptFolder = ResolvePath(ScriptInt(kSectionMain, kKeyTargetFolderCode, -1),
                                          ScriptString(kSectionMain, kKeyTargetSubPath, ""));
    if (strDestFolder.IsEmpty())
        strDestFolder = DefaultDestination(GetScope());
    else
        // The log lists full paths: a relative folder counts from the current one.
        strDestFolder = WithTrailingBackslash(FullPathName(strDestFolder));
    m_strScriptFolder.Empty();
    m_strDestFolder.Empty();
    if (strDestFolder != strScriptFolder) {
        m_strScriptFolder = strScriptFolder;
        m_strDestFolder = strDestFolder;
    }
    return strDestFolder;
}

bool CInstaller::CheckScope()
{
    InstallScope scope = GetScope();
    CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    if (IsUsableProductId(strId) &&
        IsOtherScopeInstalled(scope, ProductKeyExists(HKEY_LOCAL_MACHINE, strId),
                              ProductKeyExists(HKEY_CURRENT_USER, strId))) {
        CString strText;
        strText.LoadString(scope == InstallScope::user ? IDS_INSTALLED_FOR_ALL_USERS : IDS_INSTALLED_FOR_ONE_USER);
        if (!m_report.IsSilent())
            AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return Fail(RunFailure::wrongScope, strId + ": " + strText);
    }
    if (scope != InstallScope::user)
        return true;

    // Each folder the run would write to, by the section and keys that name it: false after the
    // refusal of one of the machine's.
    auto userMayWrite = [this](const CString& strSection, const char* pszCodeKey, const char* pszPathKey) {
        int nFolderCode = ScriptInt(strSection, pszCodeKey, -1);
        CString strFolder = ResolvePath(nFolderCode, ScriptString(strSection, pszPathKey, ""));
        // The destination itself moves to the user's Programs folder, and so does all inside it.
        bool bInDestination = pszCodeKey == kKeyTargetFolderCode || StartsWithFolder(strFolder, m_strScriptFolder);
        if (IsUserWritableFolderCode(nFolderCode, bInDestination))
            return true;
        CString strText = FormatText(IDS_MACHINE_FOLDER_FOR_ONE_USER, strSection + "/" + pszCodeKey, strFolder);
        if (!m_report.IsSilent())
            AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return Fail(RunFailure::wrongScope, strText);
    };
    if (!userMayWrite(kSectionMain, kKeyTargetFolderCode, kKeyTargetSubPath) ||
        !userMayWrite(kSectionMain, kKeyUninstallFolderCode, kKeyUninstallSubPath))
        return false;
    for (int nEntry = 1, nCount = GetEntryCount(); nEntry <= nCount; ++nEntry) {
        if (!userMayWrite(GetEntrySection(nEntry), kKeyFolderCode, kKeySubPath))
            return false;
    }
    return true;
}

bool CInstaller::StartProgramAfterRun(const CString& strDestFolder)
{
    CString strProgram = ScriptString(kSectionMain, kKeyRunProgram, "");
    if (strProgram.IsEmpty())
        return false;
    TakeDestination(strDestFolder);
    // The last file entry of that name is the installed program, as the run's map of files says.
    CString strInstalledPath;
    for (int nEntry = 1, nCount = GetEntryCount(); nEntry <= nCount; ++nEntry) {
        CString strSection = GetEntrySection(nEntry), strFolder;
        if (ScriptInt(strSection, kKeyEntryKind, -1) == kEntryKindFile &&
            ScriptString(strSection, kKeyFileName, "") == strProgram && ReadEntryFolder(strSection, strFolder))
            strInstalledPath = strFolder + strProgram;
    }
    bool bInstalled = !strInstalledPath.IsEmpty();
    return StartProgram(bInstalled ? strInstalledPath : strProgram, bInstalled,
                        ScriptString(kSectionMain, kKeyRunArguments, ""));
}
