// The three dialogs as laid out on screen: controls inside the dialog, none overlapping,
// every fixed text fitting its control, also after a change of DPI; a screenshot of each goes to
// <build>/screenshots/.
#include <gtest/gtest.h>

#include "framework/dialog.h"
#include "support/win32/modal_driver.h"
#include "support/win32/text_fit.h"
#include "res/resource.h"
#include "screenshot.h"
#include "ui/install_progress_dlg.h"
#include "ui/volume_prompt_dlg.h"
#include "ui_test_support.h"

namespace {

struct Child {
    HWND hWnd;
    int nID;
    RECT rc;  // in the dialog's client coordinates
};

BOOL CALLBACK CollectChild(HWND hWnd, LPARAM lParam)
{
    auto* pChildren = reinterpret_cast<std::vector<Child>*>(lParam);
    // The style, not IsWindowVisible: the dialog itself may not be shown yet.
    if (!(GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_VISIBLE))
        return TRUE;
    Child child = {hWnd, GetDlgCtrlID(hWnd), {}};
    GetWindowRect(hWnd, &child.rc);
    MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&child.rc), 2);
    pChildren->push_back(child);
    return TRUE;
}

// How high the text is when wrapped to the control's width in the control's font.
int WrappedTextHeight(HWND hControl, const std::string& text, bool bSingleLine)
{
    RECT rc;
    GetClientRect(hControl, &rc);
    HDC hdc = GetDC(hControl);
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(hControl, WM_GETFONT, 0, 0)));
    UINT nFlags = DT_CALCRECT | DT_NOPREFIX | (bSingleLine ? DT_SINGLELINE : DT_WORDBREAK);
    RECT measured = rc;
    DrawTextA(hdc, text.c_str(), -1, &measured, nFlags);
    SelectObject(hdc, hOld);
    ReleaseDC(hControl, hdc);
    if (bSingleLine && measured.right > rc.right)
        return INT_MAX;  // too wide for one line
    return measured.bottom - measured.top;
}

void ExpectTextFits(HWND hDlg, int nID, const std::string& text, bool bSingleLine)
{
    HWND hControl = GetDlgItem(hDlg, nID);
    RECT rc;
    GetClientRect(hControl, &rc);
    EXPECT_LE(WrappedTextHeight(hControl, text, bSingleLine), rc.bottom - rc.top)
        << "control " << nID << " cannot show: " << text;
}

void ExpectTidyLayout(HWND hDlg)
{
    std::vector<Child> children;
    EnumChildWindows(hDlg, CollectChild, reinterpret_cast<LPARAM>(&children));
    ASSERT_FALSE(children.empty());
    RECT client;
    GetClientRect(hDlg, &client);
    for (size_t i = 0; i < children.size(); ++i) {
        const RECT& a = children[i].rc;
        EXPECT_TRUE(a.left >= client.left + 4 && a.top >= client.top + 4 && a.right <= client.right - 4 &&
                    a.bottom <= client.bottom - 4)
            << "control " << children[i].nID << " touches the dialog's edge";
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT overlap;
            EXPECT_FALSE(IntersectRect(&overlap, &a, &children[j].rc))
                << "controls " << children[i].nID << " and " << children[j].nID << " overlap";
        }
    }
}

void ShowAndSave(HWND hDlg, const char* pszName)
{
    ShowWindow(hDlg, SW_SHOW);
    SetWindowPos(hDlg, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hDlg);
    // The X server maps the window asynchronously; give it a moment before reading the screen.
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        Sleep(60);
    }
    std::string folder = ScreenshotFolder();
    if (!folder.empty())
        SaveWindowScreenshot(hDlg, folder + pszName);
}

void ShowMainDialogTexts(CDialog& dlg)
{
    dlg.SetWindowText("Acme Editor 2.0 Setup");
    dlg.SetDlgItemText(IDC_INTRO_TEXT,
                       "Welcome to Acme Editor 2.0.\r\n\r\nThis program installs Acme Editor on your computer. "
                       "It is strongly recommended that you close all other programs before you continue.\r\n\r\n"
                       "Click Install to continue, or Cancel to leave Setup.");
}

TEST(DialogLayout, MainDialog)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETUP));
    ShowMainDialogTexts(dlg);
    ExpectTidyLayout(dlg.m_hWnd);
    for (int id : {IDOK, IDCANCEL})
        ExpectTextFits(dlg.m_hWnd, id, WindowText(GetDlgItem(dlg.m_hWnd, id)), true);
    ShowAndSave(dlg.m_hWnd, "dialog_102_main.png");
}

HFONT ControlFont(HWND hDlg, int nID)
{
    return reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(hDlg, nID), WM_GETFONT, 0, 0));
}

// WM_DPICHANGED (the dialog moved to a monitor of another scale, or the scale changed): the
// template's font is made for the new DPI, the dialog and its controls grow with its dialog base
// units, every text stays whole, and the dialog takes the place the system suggests. Back at the
// first DPI the dialog has its first size again.
TEST(DialogLayout, MainDialogFollowsDpiChanges)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETUP));
    ShowMainDialogTexts(dlg);
    RECT first;
    GetClientRect(dlg.m_hWnd, &first);
    const SIZE firstUnits = DialogBaseUnits(ControlFont(dlg.m_hWnd, IDOK));
    for (UINT nDpi : {192u, 144u, 96u}) {
        SCOPED_TRACE("at " + std::to_string(nDpi) + " DPI");
        RECT suggested = {10, 20, 30, 40};
        SendMessageA(dlg.m_hWnd, WM_DPICHANGED, MAKEWPARAM(nDpi, nDpi), reinterpret_cast<LPARAM>(&suggested));
        LOGFONTA font;
        ASSERT_EQ(GetObjectA(ControlFont(dlg.m_hWnd, IDOK), sizeof font, &font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, -MulDiv(8, static_cast<int>(nDpi), 72)) << "the template's 8 points";
        const SIZE units = DialogBaseUnits(ControlFont(dlg.m_hWnd, IDOK));
        RECT client, window;
        GetClientRect(dlg.m_hWnd, &client);
        GetWindowRect(dlg.m_hWnd, &window);
        EXPECT_NEAR(client.right, MulDiv(first.right, units.cx, firstUnits.cx), 2);
        EXPECT_NEAR(client.bottom, MulDiv(first.bottom, units.cy, firstUnits.cy), 2);
        EXPECT_EQ(window.left, suggested.left);
        EXPECT_EQ(window.top, suggested.top);
        ExpectTidyLayout(dlg.m_hWnd);
        ExpectTextFits(dlg.m_hWnd, IDC_INTRO_TEXT, WindowText(GetDlgItem(dlg.m_hWnd, IDC_INTRO_TEXT)), false);
        for (int id : {IDOK, IDCANCEL})
            ExpectTextFits(dlg.m_hWnd, id, WindowText(GetDlgItem(dlg.m_hWnd, id)), true);
        if (nDpi == 192)
            ShowAndSave(dlg.m_hWnd, "dialog_102_main_192dpi.png");
    }
}

TEST(DialogLayout, ProgressDialog)
{
    OwnerWindow owner;
    CInstallProgressDlg dlg;
    dlg.SetRange(0, 8);
    ASSERT_TRUE(dlg.Create(&owner));
    ExpectTidyLayout(dlg.m_hWnd);
    for (UINT id : {IDS_STATUS_PREPARING, IDS_STATUS_COPYING, IDS_STATUS_INSTALLING})
        ExpectTextFits(dlg.m_hWnd, IDC_PROGRESS_STATUS, ResourceString(id), true);
    ExpectTextFits(dlg.m_hWnd, IDC_PROGRESS_PERCENT, "100%", true);
    dlg.SetStatus(IDS_STATUS_COPYING);
    for (int i = 0; i < 3; ++i)
        dlg.StepIt();
    ShowAndSave(dlg.m_hWnd, "dialog_8103_progress.png");
}

TEST(DialogLayout, VolumePrompt)
{
    CVolumePromptDlg dlg(".\\", "setup12.vol", 11);
    ASSERT_TRUE(dlg.Create(IDD_VOLUME_PROMPT));
    ExpectTidyLayout(dlg.m_hWnd);
    ExpectTextFits(dlg.m_hWnd, IDC_VOLUME_PROMPT, WindowText(GetDlgItem(dlg.m_hWnd, IDC_VOLUME_PROMPT)), false);
    for (int id : {IDOK, IDCANCEL, IDC_VOLUME_BROWSE})
        ExpectTextFits(dlg.m_hWnd, id, WindowText(GetDlgItem(dlg.m_hWnd, id)), true);
    ShowAndSave(dlg.m_hWnd, "dialog_8129_volume.png");
}

}  // namespace
