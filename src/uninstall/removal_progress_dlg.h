// CRemovalProgressDlg: the small modeless dialog that shows which item is being removed.
//
// Every Step first handles the messages waiting in the thread's queue, so the dialog stays
// painted while the removal works on the same thread. Enter, Escape and the close command do
// nothing: a removal cannot be stopped halfway.
#pragma once

#include "framework/dialog.h"
#include "framework/progress_ctrl.h"

class CRemovalProgressDlg : public CDialog {
public:
    CRemovalProgressDlg() = default;
    ~CRemovalProgressDlg() override = default;

    // Creates the window from its template (shown by the template's WS_VISIBLE) and paints it.
    // FALSE when it cannot be created; every later Step then does nothing.
    BOOL Create();
    // Shows the item about to be removed and nDone of nTotal on the bar, after handling the
    // waiting messages.
    void Step(const CString& strPath, int nDone, int nTotal);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CProgressCtrl m_wndBar;
    CString m_strRemoving;
};
