// CRunReport: the account of one load or install run, kept for the installer and the setup
// program's archive alike: lines in the run log, the reason the run failed and the first file
// error, and the Retry/Cancel questions, which a silent run answers Cancel.
#pragma once

#include "framework/cstring.h"
#include "framework/file.h"
#include "run_log.h"

class CRunReport {
public:
    // An unattended run: no window and no message box. Every Retry/Cancel question is answered
    // Cancel, continuation volumes are looked for beside the setup program and in the current
    // folder only, and the program the script names is not started.
    void SetSilent(bool bSilent) { m_bSilent = bSilent; }
    bool IsSilent() const { return m_bSilent; }
    // Where the run tells its steps, files and failures; NULL (the default): nowhere. Not owned.
    void SetRunLog(CRunLog* pRunLog) { m_pRunLog = pRunLog; }

    // One line in the run log, if there is one.
    void Note(const CString& strLine);
    // Records why the run fails (the first reason counts) and notes strWhy; returns false.
    bool Fail(RunFailure failure, const CString& strWhy);
    // When file has had a read, write or seek error, the run fails with its description (see
    // GetFileError) and the result is true: nothing goes on after such an error.
    bool FailedOnFile(const CFile& file);
    // Asks strText with Retry and Cancel (in a silent run: Cancel at once); true for Retry.
    // Cancel fails the run with failure.
    bool AskRetry(const CString& strText, RunFailure failure);

    // A new run: nothing has failed yet.
    void StartRun() { m_failure = RunFailure::none; }
    RunFailure GetFailure() const { return m_failure; }
    // What ended the load or the run when a file failed to be read or written (the file and the
    // system's reason, a sentence for the user); empty when nothing did.
    const CString& GetFileError() const { return m_strFileError; }

private:
    bool m_bSilent = false;
    CRunLog* m_pRunLog = nullptr;
    RunFailure m_failure = RunFailure::none;
    CString m_strFileError;
};
