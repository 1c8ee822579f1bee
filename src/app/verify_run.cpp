// RunVerification: the script read for the product's id, its log found, its items checked.
#include "verify_run.h"

#include "exit_codes.h"
#include "engine/earlier_install.h"
#include "engine/installer.h"
#include "engine/verify_install.h"
#include "framework/message_box.h"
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

}  // namespace

int RunVerification(const CString& strArchive, const SetupOptions& options, CRunLog* pRunLog)
{
    // The engine tells nothing itself: what the user sees is this run's summary.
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

    CString strMessage;
    EarlierInstall installed;
    if (!installer.FindInstalledProduct(&installed)) {
        installer.Note("Not installed");
        strMessage.Format(Text(IDS_VERIFY_NOT_INSTALLED), summary.strTitle.c_str());
        if (!options.bSilent)
            AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
        return kExitNotWhole;
    }
    installer.Note("Log: " + installed.log.GetPath());
    const VerifyResult result = VerifyInstalledItems(installed.log);
    for (const VerifyFinding& finding : result.findings)
        installer.Note((finding.kind == VerifyFinding::missing ? "Missing: " : "Changed: ") + finding.strPath);
    CString strCount;
    strCount.Format("Checked: %d, missing or changed: %d", result.nChecked, static_cast<int>(result.findings.size()));
    installer.Note(strCount);

    if (result.findings.empty())
        strMessage.Format(Text(IDS_VERIFY_WHOLE), summary.strTitle.c_str(), result.nChecked);
    else
        strMessage.Format(Text(IDS_VERIFY_FOUND), static_cast<int>(result.findings.size()), result.nChecked,
                          summary.strTitle.c_str(), ListedPaths(result.findings).c_str());
    if (!options.bSilent)
        AfxMessageBox(strMessage, result.findings.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    return result.findings.empty() ? kExitInstalled : kExitNotWhole;
}
