// The removal progress dialog in-process: its texts and bar, that the user cannot close it, and
// that it stays painted while the removal works on the same thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "uninstall/removal_progress_dlg.h"

namespace {

// Counts the commands that would close an ordinary dialog.
class CCountingProgressDlg : public CRemovalProgressDlg {
public:
    int m_nOK = 0;
    int m_nCancel = 0;

protected:
    void OnOK() override
    {
        ++m_nOK;
        CRemovalProgressDlg::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancel;
        CRemovalProgressDlg::OnCancel();
    }
};

std::string TextOf(HWND hWnd)
{
    char text[512] = "";
    GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

bool NeedsPainting(HWND hWnd)
{
    return GetUpdateRect(hWnd, nullptr, FALSE) != FALSE;
}

}  // namespace

TEST(RemovalProgressDlgTest, ShowsTheItemAndHowFarTheRemovalIs)
{
    CRemovalProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    HWND hBar = dlg.GetDlgItem(IDC_UNINSTALL_BAR);
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(TextOf(dlg.m_hWnd), "Uninstall");

    struct Case {
        const char* path;
        int nDone;
        int nTotal;
    };
    // Logs of more than 65535 items keep their full range.
    const Case cases[] = {{"C:\\Program Files\\Acme\\acme.exe", 0, 12}, {"C:\\Acme\\", 11, 12},
                          {"C:\\Windows\\setup0.log", 99999, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        dlg.Step(c.path, c.nDone, c.nTotal);
        EXPECT_EQ(TextOf(dlg.GetDlgItem(IDC_UNINSTALL_STATUS)), std::string("Removing ") + c.path);
        EXPECT_EQ(SendMessageA(hBar, PBM_GETRANGE, FALSE, 0), c.nTotal);
        EXPECT_EQ(SendMessageA(hBar, PBM_GETPOS, 0, 0), c.nDone);
    }

    HWND hDlg = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(hDlg));
}

TEST(RemovalProgressDlgTest, EscapeEnterAndCloseDoNotCloseIt)
{
    CCountingProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    struct Case {
        const char* what;
        UINT nMsg;
        WPARAM wParam;
        int nOK;      // OnOK calls expected so far
        int nCancel;  // OnCancel calls expected so far
    };
    const Case cases[] = {
        {"Escape", WM_KEYDOWN, VK_ESCAPE, 0, 1},
        {"Enter", WM_KEYDOWN, VK_RETURN, 1, 1},
        {"the close command", WM_SYSCOMMAND, SC_CLOSE, 1, 2},
        {"IDCANCEL", WM_COMMAND, IDCANCEL, 1, 3},
        {"IDOK", WM_COMMAND, IDOK, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queued like the user's input; the next step handles it.
        PostMessageA(dlg.m_hWnd, c.nMsg, c.wParam, 0);
        dlg.Step("C:\\Acme\\a.txt", 1, 2);
        EXPECT_EQ(dlg.m_nOK, c.nOK);
        EXPECT_EQ(dlg.m_nCancel, c.nCancel);
        EXPECT_TRUE(IsWindow(dlg.m_hWnd));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    }
}

TEST(RemovalProgressDlgTest, EachStepPaintsWhatNeedsPainting)
{
    CRemovalProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    HWND hDlg = dlg.m_hWnd;
    const HWND windows[] = {hDlg, dlg.GetDlgItem(IDC_UNINSTALL_STATUS), dlg.GetDlgItem(IDC_UNINSTALL_BAR)};
    for (int i = 0; i < 3; ++i) {
        // As when another window uncovers it while the removal works.
        RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        for (HWND hWnd : windows)
            ASSERT_TRUE(NeedsPainting(hWnd));
        dlg.Step("C:\\Acme\\a.txt", i, 3);
        for (HWND hWnd : windows)
            EXPECT_FALSE(NeedsPainting(hWnd)) << "window " << GetDlgCtrlID(hWnd);
    }
}
