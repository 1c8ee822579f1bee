// CRunReport: lines in the run log, the reason a run failed, and the Retry/Cancel questions.
#include "run_report.h"

#include "framework/message_box.h"
#include "res/resource.h"

void CRunReport::Note(const CString& strLine)
{
    if (m_pRunLog)
        m_pRunLog->Write(strLine);
}

bool CRunReport::Fail(RunFailure failure, const CString& strWhy)
{
    if (m_failure == RunFailure::none)
        m_failure = failure;
    Note("Failed: " + strWhy);
    return false;
}

bool CRunReport::FailedOnFile(const CFile& file)
{
    if (!file.HasError())
        return false;
    CString strText = file.GetError().GetErrorMessage();
    if (m_strFileError.IsEmpty())
        m_strFileError = strText;
    Fail(RunFailure::other, strText);
    return true;
}

bool CRunReport::AskRetry(const CString& strText, RunFailure failure)
{
    if (!m_bSilent && AfxMessageBox(strText, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY) {
        Note("Retry: " + strText);
        return true;
    }
    // The log tells what happened, not what the user could have chosen.
    CString strChoice;
    strChoice.LoadString(IDS_RETRY_OR_CANCEL);
    CString strWhy = strText;
    strWhy.Replace(strChoice, "");
    return Fail(failure, strWhy);
}
