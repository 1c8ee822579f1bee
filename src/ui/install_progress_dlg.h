// CInstallProgressDlg: the modeless dialog that shows the install run's progress.
//
// While it exists it keeps its owner disabled (and gives it back its input exactly once, before
// its window goes), and every StepIt first dispatches the messages waiting in the thread's
// queue, so the program's windows stay painted while the run works. Enter, Escape and the
// close command do nothing: the user cannot close it.
#pragma once

#include "framework/dialog.h"
#include "framework/progress_ctrl.h"

class CInstallProgressDlg : public CDialog {
public:
    // nCaptionId: string id of the caption; 0 keeps the default caption (string 8104).
    explicit CInstallProgressDlg(UINT nCaptionId = 0);
    // Closes the window, through DestroyWindow, if it is still open.
    ~CInstallProgressDlg() override;

    // Disables the owner (pParent's top-level window, or the application's active window) if
    // it is enabled, and creates the window from template 8103. FALSE when creation fails;
    // the owner is then enabled again.
    BOOL Create(CWnd* pParent = nullptr);
    // Enables the owner again if Create disabled it, then destroys the window.
    BOOL DestroyWindow() override;

    // The range of the bar. May be called before Create; the bar itself keeps only the low 16
    // bits of each bound, the percentage uses the full values. nLow must be below nHigh.
    void SetRange(int nLow, int nHigh);
    // Shows string nStringId (empty when it is missing) as the status line.
    void SetStatus(UINT nStringId);
    void SetStatus(const char* lpszText);
    // Dispatches waiting messages, advances the bar by one step and shows the percentage;
    // returns the position before the step. Without a window it does nothing and returns 0.
    int StepIt();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ShowPercent(int nPos);
    void RestoreOwner();
    // The PBM_SETRANGE bounds of the stored range.
    void ApplyRange();

    CProgressCtrl m_wndProgress;
    UINT m_nCaptionId;
    int m_nRangeLow = 0;
    int m_nRangeHigh = 100;
    int m_nStep = 1;
    BOOL m_bOwnerDisabled = FALSE;
    CString m_strShownPercent;  // what the percentage shows: read once, not per step
};
