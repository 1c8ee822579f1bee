// RunMainDialog: the main dialog over a backdrop, driven by the scripted user.
#include "main_dialog_run.h"

#include "app/backdrop_wnd.h"
#include "app/setup_dlg.h"

DialogRun RunMainDialog(const std::string& setup, std::vector<ModalStep> steps)
{
    DialogRun run;
    CBackdropWnd backdrop("Setup");
    ModalDriver driver(std::move(steps));
    {
        CSetupDlg dlg(setup.c_str(), &backdrop);
        run.nResult = dlg.DoModal();
    }
    run.seen = driver.Seen();
    run.nStepsLeft = driver.Remaining();
    run.nUnexpected = driver.Unexpected();
    CString strTitle;
    backdrop.GetWindowText(strTitle);
    run.backdropTitle = strTitle.str();
    // A failed load posts a quit request for the program's message loop: drop it here.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return run;
}
