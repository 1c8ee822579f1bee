// RunCheck: the script read for the product's id, its log found, its items checked, and with
// /REPAIR those not whole installed again.
#include "check_run.h"

#include <string>
#include "exit_codes.h"
#include "run_exit_code.h"
#include "engine/earlier_install.h"
#include "engine/installer.h"
#include "engine/verify_install.h"
#include "framework/folder_path.h"
#include "framework/message_box.h"
#include "framework/string_set.h"
#include "res/resource.h"

namespace {

// Paths a message box lists before it says how many more there are.
constexpr size_t kPathsShown = 10;

CString Text(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

CString ListedPaths(const std::vector<VerifyFinding>& findings)
{
    CString strList;
    for (size_t i = 0; i < findings.size() && i < kPathsShown; ++i)
        strList += findings[i].strPath + "\n";
    if (findings.size() > kPathsShown) {
        CString strMore;
        strMore.Format("... (%d more)\n", static_cast<int>(findings.size() - kPathsShown));
        strList += strMore;
    }
    return strList;
}

VerifyResult CheckAndNote(CInstaller& installer, const CInstallLog& log, const CStringSet& deleted,
                          const char* pszMissing, const char* pszChanged)
{
    VerifyResult result = VerifyInstalledItems(log, deleted);
    for (const VerifyFinding& finding : result.findings)
        installer.Note((finding.kind == VerifyFinding::missing ? pszMissing : pszChanged) + finding.strPath);
    CString strCount;
    strCount.Format("Checked: %d, missing or changed: %d", result.nChecked, static_cast<int>(result.findings.size()));
    installer.Note(strCount);
    return result;
}

int Tell(const SetupOptions& options, const CString& strMessage, int nExitCode)
{
    if (!options.bSilent)
        AfxMessageBox(strMessage, nExitCode == kExitInstalled ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    return nExitCode;
}

}  // namespace

int RunCheck(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    // The engine tells nothing itself until a repair writes files: what the user sees is this
    // run's summary.
    CInstaller installer;
    installer.SetSilent(true);
    installer.SetRunLog(pRunLog);
    installer.SetArchiveIsRunningImage(options.bArchiveIsRunningImage);
    SetupSummary summary;
    if (!installer.LoadScript(strArchive, &summary)) {
        const bool bFileError = !installer.GetFileError().IsEmpty();
        if (!bFileError)
            installer.Note("Failed: " + strArchive + ": " + Text(IDS_SCRIPT_UNUSABLE));
        if (!options.bSilent)
            AfxMessageBox(bFileError ? installer.GetFileError() : Text(IDS_SCRIPT_UNUSABLE), MB_ICONERROR);
        return bFileError ? kExitFailure : kExitDamagedSetup;
    }
    installer.Note("Product: " + summary.strTitle);

    // The product is checked where it is installed: for all users or for this one.
    if (summary.installedScope == InstalledScope::user)
        installer.SetScope(InstallScope::user);
    else if (summary.installedScope == InstalledScope::machine)
        installer.SetScope(InstallScope::machine);
    CString strMessage;
    EarlierInstall installed;
    if (!installer.FindInstalledProduct(&installed)) {
        installer.Note("Not installed");
        strMessage.Format(Text(IDS_VERIFY_NOT_INSTALLED), summary.strTitle.c_str());
        return Tell(options, strMessage, kExitNotWhole);
    }
    installer.Note("Log: " + installed.log.GetPath());
    installer.UseInstalledFolder(installed);
    const CStringSet deleted = installer.PathsDeletedByScript();
    const VerifyResult found = CheckAndNote(installer, installed.log, deleted, "Missing: ", "Changed: ");
    if (found.findings.empty()) {
        strMessage.Format(Text(IDS_VERIFY_WHOLE), summary.strTitle.c_str(), found.nChecked);
        return Tell(options, strMessage, kExitInstalled);
    }
    if (!options.bRepair) {
        strMessage.Format(Text(IDS_VERIFY_FOUND), static_cast<int>(found.findings.size()), found.nChecked,
                          summary.strTitle.c_str(), ListedPaths(found.findings).c_str());
        return Tell(options, strMessage, kExitNotWhole);
    }

    CStringSet paths;
    for (const VerifyFinding& finding : found.findings)
        paths.Add(ComparablePath(finding.strPath).str());
    // A file that cannot be written is the user's to free: Retry and Cancel, as in an install.
    installer.SetSilent(options.bSilent);
    installer.SetCloseApplications(options.bCloseApplications);
    if (!installer.Repair(strArchive, installed, paths)) {
        if (!options.bSilent && !installer.GetFileError().IsEmpty())
            AfxMessageBox(installer.GetFileError(), MB_ICONERROR);
        return FailedInstallExitCode(installer);
    }
    const VerifyResult left = CheckAndNote(installer, installed.log, deleted, "Not repaired: ", "Not repaired: ");
    // Files that were in use are written at the next restart: until then they read as not repaired.
    if (installer.IsRestartNeeded()) {
        installer.Note("Repaired; a restart is needed: files in use are replaced then");
        strMessage.Format(Text(IDS_REPAIR_RESTART_NEEDED), summary.strTitle.c_str());
        if (!options.bSilent)
            AfxMessageBox(strMessage, MB_ICONINFORMATION);
        return kExitRestartNeeded;
    }
    if (left.findings.empty()) {
        strMessage.Format(Text(IDS_REPAIRED), summary.strTitle.c_str(), static_cast<int>(found.findings.size()));
        return Tell(options, strMessage, kExitInstalled);
    }
    strMessage.Format(Text(IDS_NOT_REPAIRED), static_cast<int>(left.findings.size()), summary.strTitle.c_str(),
                      ListedPaths(left.findings).c_str());
    return Tell(options, strMessage, kExitNotWhole);
}
