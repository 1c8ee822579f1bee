// SettleFilesInUse: the files held, the applications holding them, and the answer.
#include "files_in_use_prompt.h"

#include "files_in_use_dlg.h"
#include "framework/file_system_path.h"
#include "framework/restart_manager.h"
#include "res/resource.h"

bool SettleFilesInUse(std::vector<CString>& held, const FilesInUseQuestion& question)
{
    for (const CString& strFile : held) {
        question.note("In use: " + strFile);
        question.restartManager.Register(FileSystemPath(strFile));
    }
    for (;;) {
        const std::vector<CString> applications = question.restartManager.Applications();
        for (const CString& strApplication : applications)
            question.note("Held by: " + strApplication);
        INT_PTR nAnswer = IDCANCEL;
        if (!question.bSilent)
            nAnswer = CFilesInUseDlg(applications.empty() ? held : applications, !applications.empty()).DoModal();
        else if (question.bCloseApplications)
            nAnswer = IDC_IN_USE_CLOSE;
        if (nAnswer == IDC_IN_USE_CLOSE) {
            if (!applications.empty()) {
                question.note("Closing the applications that hold the files");
                question.restartManager.CloseApplications();
            }
            held = question.lookAgain();
            return true;
        }
        if (nAnswer != IDC_IN_USE_RETRY)
            return false;
        held = question.lookAgain();
        if (held.empty())
            return true;
    }
}
