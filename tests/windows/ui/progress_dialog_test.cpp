// The progress dialog, as real windows: range, steps, percentage, caption, owner, closing.
#include <gtest/gtest.h>

#include "framework/win_app.h"
#include "support/win32/modal_driver.h"
#include "res/resource.h"
#include "ui/install_progress_dlg.h"
#include "ui_test_support.h"

namespace {

// Reads the percentage label that the dialog rewrites after each step, so tests can compare it
// with strings such as "20%".
std::string PercentText(const CInstallProgressDlg& dlg)
{
    return WindowText(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_PERCENT));
}

// Counts WM_SETTEXT reaching a control, through a window subclass.
struct SetTextCounter {
    // These are statics because Proc gets no object pointer; a second counter alive at the same
    // time would overwrite s_pOriginal, so use one at a time.
    static int s_nCount;
    static WNDPROC s_pOriginal;
    static LRESULT CALLBACK Proc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
    {
        if (nMsg == WM_SETTEXT)
            ++s_nCount;
        // Every message, counted or not, goes on to the original procedure, so the control still
        // stores and shows its new text.
        return CallWindowProcA(s_pOriginal, hWnd, nMsg, wParam, lParam);
    }
    explicit SetTextCounter(HWND hControl) : m_hControl(hControl)
    {
        s_nCount = 0;
        // SetWindowLongPtrA returns the previous procedure; it is kept both for forwarding and for
        // putting back in the destructor.
        s_pOriginal = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SetTextCounter::Proc)));
    }
    // The tests declare the counter after the dialog, so it is destroyed first and puts the
    // original procedure back while the control still exists.
    ~SetTextCounter() { SetWindowLongPtrA(m_hControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pOriginal)); }
    HWND m_hControl;
};
int SetTextCounter::s_nCount = 0;
WNDPROC SetTextCounter::s_pOriginal = nullptr;

TEST(ProgressDialog, FiveStepsOfFiveShowTwentyToHundredAndASixthStartsAgain)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    // The range is set before Create; the dialog applies it when it opens.
    dlg.SetRange(0, 5);
    ASSERT_TRUE(dlg.Create(&owner));
    dlg.SetStatus(IDS_STATUS_INSTALLING);
    EXPECT_EQ(WindowText(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_STATUS)), ResourceString(IDS_STATUS_INSTALLING));
    const char* const expected[] = {"20%", "40%", "60%", "80%", "100%"};
    // StepIt returns the position before the step, so the calls return 0 to 4. The label shows
    // position*100/5, so the third step (position 3) shows "60%".
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dlg.StepIt(), i);
        EXPECT_EQ(PercentText(dlg), expected[i]);
    }
    // After five steps the bar sits exactly at its upper bound.
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0), 5);
    // Stepping past the upper bound starts the bar again from the lower bound, so the position
    // becomes 1 of 5 and the label shows "20%".
    EXPECT_EQ(dlg.StepIt(), 5);
    EXPECT_EQ(PercentText(dlg), "20%");
    // SetStatus takes literal text as well as a string id.
    dlg.SetStatus("Almost there");
    EXPECT_EQ(WindowText(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_STATUS)), "Almost there");
}

TEST(ProgressDialog, AnUnchangedPercentageIsNotWrittenAgain)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    dlg.SetRange(0, 250);  // 1 and 2 of 250 are 0%, 3 is 1%
    ASSERT_EQ(PercentText(dlg), "0%");
    // The counter is attached only after the initial "0%" has been written, so it counts only
    // writes made by StepIt.
    SetTextCounter counter(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_PERCENT));
    dlg.StepIt();
    dlg.StepIt();
    // Positions 1 and 2 give 100/250 and 200/250, which truncate to 0, the same as the shown text,
    // so the label is not written.
    EXPECT_EQ(SetTextCounter::s_nCount, 0);
    dlg.StepIt();
    // Position 3 gives 300/250 = 1, so the label changes to "1%" with exactly one WM_SETTEXT.
    EXPECT_EQ(SetTextCounter::s_nCount, 1);
    EXPECT_EQ(PercentText(dlg), "1%");
}

TEST(ProgressDialog, UpperBoundAbove65535ReachesTheBarCutToSixteenBits)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    dlg.SetRange(0, 65636);  // before Create: applied when the dialog opens
    ASSERT_TRUE(dlg.Create(&owner));
    // PBM_GETRANGE with FALSE returns the high limit; 65636 cut to 16 bits is 65636 - 65536 = 100.
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0), 100);
    dlg.StepIt();
    EXPECT_EQ(PercentText(dlg), "0%");  // 1 of 65636, not 1 of 100
    dlg.SetRange(0, 65736);
    // A range set after Create goes straight to the bar with the same cut: 65736 - 65536 = 200.
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0), 200);
}

struct CaptionCase {
    UINT nCaptionId;
    UINT nExpectedString;  // 0: no such string, the caption is empty
};

TEST(ProgressDialog, CaptionIsString8104OrTheOneGiven)
{
    // The three cases: id 0 falls back to IDS_PROGRESS_CAPTION, an existing id is used as given,
    // and an id the resources lack leaves the caption empty.
    const CaptionCase cases[] = {{0, IDS_PROGRESS_CAPTION}, {IDS_INSTALL_FINISHED, IDS_INSTALL_FINISHED}, {4242, 0}};
    OwnerWindow owner;
    for (const CaptionCase& c : cases) {
        // Each case gets its own dialog, which is destroyed at the end of the iteration, so the
        // shared owner is enabled again before the next Create.
        CInstallProgressDlg dlg(c.nCaptionId);
        ASSERT_TRUE(dlg.Create(&owner));
        std::string expected = c.nExpectedString ? ResourceString(c.nExpectedString) : std::string();
        EXPECT_EQ(WindowText(dlg.m_hWnd), expected) << "caption id " << c.nCaptionId;
        // This keeps the case from passing trivially if the resource string itself were empty,
        // because two empty strings compare equal.
        if (c.nExpectedString) {
            EXPECT_FALSE(expected.empty());
        }
    }
}

struct OwnerCase {
    const char* name;
    bool bOwnerDisabledBefore;
    bool bCloseByDestructor;
};

TEST(ProgressDialog, OwnerIsDisabledWhileItIsOpenAndEnabledAgainExactlyOnce)
{
    const OwnerCase cases[] = {
        {"closed by DestroyWindow", false, false},
        {"closed by the destructor", false, true},
        {"owner disabled before Create stays disabled", true, false},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnerWindow owner;
        if (c.bOwnerDisabledBefore)
            owner.EnableWindow(FALSE);
        // The count is reset after the optional disabling, so the final value counts only
        // re-enabling done when the dialog closes.
        owner.m_nEnabled = 0;
        HWND hDlg = nullptr;
        {
            CInstallProgressDlg dlg;
            ASSERT_TRUE(dlg.Create(&owner));
            hDlg = dlg.m_hWnd;
            EXPECT_FALSE(owner.IsWindowEnabled());
            EXPECT_EQ(GetWindow(hDlg, GW_OWNER), owner.m_hWnd);
            dlg.StepIt();
            if (!c.bCloseByDestructor) {
                EXPECT_TRUE(dlg.DestroyWindow());
                EXPECT_FALSE(IsWindow(hDlg));
            }
        }
        EXPECT_FALSE(IsWindow(hDlg));
        // The owner ends enabled only if it was enabled before Create; the third case shows that
        // closing does not enable an owner it found disabled.
        EXPECT_EQ(owner.IsWindowEnabled() != FALSE, !c.bOwnerDisabledBefore);
        // Exactly one WM_ENABLE(TRUE): DestroyWindow followed by the destructor must not re-enable
        // the owner twice.
        EXPECT_EQ(owner.m_nEnabled, c.bOwnerDisabledBefore ? 0 : 1);
    }
}

TEST(ProgressDialog, WithoutParentTheMainWindowOwnsItAndIsDisabled)
{
    // The application object provides m_pMainWnd, which Create(nullptr) falls back to as owner.
    CWinApp app("Progress Test");
    OwnerWindow mainWindow;
    app.m_pMainWnd = &mainWindow;
    {
        CInstallProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), mainWindow.m_hWnd);
        EXPECT_FALSE(mainWindow.IsWindowEnabled());
    }
    EXPECT_TRUE(mainWindow.IsWindowEnabled());
    EXPECT_EQ(mainWindow.m_nEnabled, 1);
    // Cleared before mainWindow, declared later, is destroyed, so the application is not left
    // pointing at a dead window.
    app.m_pMainWnd = nullptr;
}

TEST(ProgressDialog, EnterEscapeAndCloseLeaveItOpen)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    dlg.SetRange(0, 10);
    ASSERT_TRUE(dlg.Create(&owner));
    HWND hDlg = dlg.m_hWnd;
    // The dialog is given the foreground and focus, so the posted keys are handled as the user's
    // keyboard input to it.
    SetForegroundWindow(hDlg);
    SetFocus(hDlg);
    // Keys reach the dialog through IsDialogMessage in StepIt's pumping.
    const WPARAM keys[] = {VK_RETURN, VK_ESCAPE};
    for (WPARAM key : keys) {
        // The key is posted, not sent, so it waits in the queue until StepIt's pumping takes it.
        PostMessageA(hDlg, WM_KEYDOWN, key, 0);
        dlg.StepIt();
        EXPECT_TRUE(IsWindow(hDlg) && IsWindowVisible(hDlg)) << "key " << key;
    }
    // Every way of closing is queued together, and a single StepIt dispatches them all.
    PostMessageA(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(hDlg, WM_CLOSE, 0, 0);
    PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    dlg.StepIt();
    EXPECT_TRUE(IsWindow(hDlg) && IsWindowVisible(hDlg));
    // The owner is still disabled, which confirms that none of these messages ran the dialog's
    // closing path.
    EXPECT_FALSE(owner.IsWindowEnabled());
}

TEST(ProgressDialog, StepItDispatchesWhatIsWaitingIncludingAQuitRequest)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    // The ping goes to the owner, not the dialog, so it shows StepIt dispatches messages for other
    // windows of the thread.
    PostMessageA(owner.m_hWnd, OwnerWindow::kPing, 0, 0);
    PostQuitMessage(0);
    dlg.StepIt();
    EXPECT_EQ(owner.m_nPings, 1);
    MSG msg;
    // StepIt removes the quit request while pumping and does not post it again.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
