// Starting the setup program again elevated, and waiting for it.
#include "elevated_run.h"

#include "exit_codes.h"
#include "framework/elevated_process.h"
#include "framework/file_system_path.h"
#include "framework/system_error_text.h"

CString ElevatedRunArguments(const SetupOptions& options, const CString& strDestFolder)
{
    // Full paths: the elevated process may start in another current folder (the system folder).
    CString strArguments = "/ALLUSERS /ELEVATED";
    if (options.bSilent)
        strArguments += " /S";
    if (options.bCloseApplications)
        strArguments += " /CLOSEAPPLICATIONS";
    if (!options.strRunLog.IsEmpty())
        strArguments += " \"/LOG=" + FullPathName(options.strRunLog) + "\"";
    if (!strDestFolder.IsEmpty())
        strArguments += " /D=" + FullPathName(strDestFolder);
    return strArguments;
}

int RunSetupElevated(const CString& strArchive, const SetupOptions& options, const CString& strDestFolder,
                     HWND hOwner, CRunLog* pRunLog, DWORD* pdwStartError)
{
    const CString strArguments = ElevatedRunArguments(options, strDestFolder);
    const bool bHandOver = pRunLog && !options.strRunLog.IsEmpty();
    if (pRunLog)
        pRunLog->Write("Installing for all users: starting " + strArchive + " " + strArguments +
                       " through the consent (runas)");
    // The elevated process writes the account while it runs; this one takes it back after.
    if (bHandOver)
        pRunLog->Close();
    DWORD& dwError = *pdwStartError;
    dwError = ERROR_SUCCESS;
    DWORD dwExitCode = kExitFailure;
    if (!RunElevatedAndWait(strArchive, strArguments, hOwner, &dwExitCode))
        dwError = GetLastError();
    // A declined consent is a cancellation.
    int nExitCode = dwError == ERROR_CANCELLED ? kExitCancelled : static_cast<int>(dwExitCode);
    if (bHandOver)
        pRunLog->Open(FullPathName(options.strRunLog), true);
    if (pRunLog) {
        if (dwError == ERROR_CANCELLED)
            pRunLog->Write("Cancelled: administrator rights were not given");
        else if (dwError != ERROR_SUCCESS)
            pRunLog->Write("Failed: " + strArchive + " cannot be started elevated: " + SystemErrorText(dwError));
        else
            pRunLog->Write("The elevated installation ended");
    }
    return nExitCode;
}
