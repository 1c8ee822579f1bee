// The window framework on real windows: creation and lookup, texts, the exception boundary,
// start-up through WinMain, strings, message boxes, cursors and painting.
#include <gtest/gtest.h>

#include <stdexcept>
#include "framework/dialog.h"
#include "framework/exceptions.h"
#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "framework/resources.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "support/win32/modal_driver.h"
#include "res/resource.h"
#include "ui_test_support.h"

namespace {

TEST(Framework, WindowsCreatedHereAreFoundFromTheirHandleAndForeignOnesAreNot)
{
    OwnerWindow owner;
    ASSERT_TRUE(IsWindow(owner.m_hWnd));
    EXPECT_EQ(CWnd::FromHandle(owner.m_hWnd), &owner);
    EXPECT_EQ(CWnd::FromHandle(GetDesktopWindow()), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), "first", WS_POPUP, 0, 0, 50, 50, owner.m_hWnd, nullptr));
    EXPECT_EQ(popup.GetParent(), &owner);  // the owner of a pop-up
    popup.SetWindowText("Acme Editor 2.0");
    CString strText;
    popup.GetWindowText(strText);
    EXPECT_EQ(strText, "Acme Editor 2.0");

    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_INSTALL_PROGRESS, &owner));
    EXPECT_EQ(CWnd::FromHandle(dlg.m_hWnd), &dlg);
    EXPECT_EQ(CWnd::FromHandle(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_BAR)), nullptr);

    HWND hPopup = popup.m_hWnd;
    EXPECT_TRUE(popup.DestroyWindow());
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hPopup));
}

TEST(Framework, TheDestructorDestroysOwnWindowsButNotAttachedOnes)
{
    HWND hStatic = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND hOwn = nullptr;
    {
        CWnd attached;
        attached.Attach(hStatic);
        CWnd own;
        ASSERT_TRUE(own.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        hOwn = own.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hOwn));
    EXPECT_TRUE(IsWindow(hStatic));
    DestroyWindow(hStatic);
}

TEST(Framework, ClassRegistrationIsSharedByEqualAttributes)
{
    CString strA = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), strA);
    EXPECT_NE(AfxRegisterWndClass(CS_HREDRAW), strA);
    WNDCLASSA wc;
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), strA, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
}

// A modal dialog whose OK handler throws; Cancel ends it.
class ThrowingDialog : public CDialog {
public:
    explicit ThrowingDialog(std::function<void()> fnThrow) : CDialog(IDD_VOLUME_PROMPT), m_fnThrow(std::move(fnThrow)) {}
    int m_nOk = 0;

protected:
    void OnOK() override
    {
        ++m_nOk;
        m_fnThrow();
    }

private:
    std::function<void()> m_fnThrow;
};

struct ThrowCase {
    const char* name;
    std::function<void()> fnThrow;
    std::vector<std::string> expectedParts;  // the message contains each
};

TEST(Framework, WhatAHandlerThrowsIsReportedAndTheDialogGoesOn)
{
    const ThrowCase cases[] = {
        {"disk full", [] { throw CFileException(CFileException::diskFull, "C:\\Work\\data.arc", ERROR_DISK_FULL); },
         {"disk is full", "C:\\Work\\data.arc"}},
        {"read error", [] { throw CFileException(CFileException::readError, "D:\\setup2.vol", ERROR_CRC); },
         {"read error", "D:\\setup2.vol"}},
        {"standard exception", [] { throw std::runtime_error("the volume list is broken"); },
         {"the volume list is broken"}},
        // The standard library's own errors, told by the library's texts.
        {"position past a string's end", [] { (void)std::string("abc").substr(5); },
         {"basic_string::substr", "(which is 5)", "(which is 3)"}},
        {"vector too long", [] { std::vector<char> v; v.reserve(v.max_size() + 1); }, {"vector::reserve"}},
        {"anything else", [] { throw 42; }, {"unexpected error"}},
    };
    CWinApp app("Acme Setup");
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingDialog dlg(c.fnThrow);
        ModalStep ok = Press(IDOK);
        ok.bRevisit = true;  // the dialog is still there after the message
        ModalDriver user({ok, Press(IDOK), Press(IDCANCEL)});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_nOk, 1);
        ASSERT_EQ(user.Seen().size(), 3u);
        const SeenWindow& box = user.Seen()[1];
        EXPECT_EQ(box.caption, "Acme Setup");
        std::string shown;
        for (const std::string& t : box.texts)
            shown += t;
        for (const std::string& part : c.expectedParts)
            EXPECT_NE(shown.find(part), std::string::npos) << shown;
    }
}

// Throws from its first paint only; remembers how often it was asked to paint.
class FailingPaintWindow : public CWnd {
public:
    int m_nPaints = 0;

protected:
    void OnPaint() override
    {
        ++m_nPaints;
        if (m_nPaints == 1)
            throw std::runtime_error("paint failed");
        CPaintDC dc(this);
    }
};

TEST(Framework, AFailedPaintIsValidatedBeforeItsMessageSoItDoesNotRepeat)
{
    FailingPaintWindow window;
    int nPaintsWhileMessageShown = -1;
    ModalDriver user({ModalStep{[&](HWND hBox) {
        nPaintsWhileMessageShown = window.m_nPaints;
        PressButton(hBox, IDOK);
    }}});
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "paint", WS_POPUP | WS_VISIBLE, 400, 300, 80, 60,
                                nullptr, nullptr));
    UpdateWindow(window.m_hWnd);
    EXPECT_EQ(nPaintsWhileMessageShown, 1);
    EXPECT_EQ(user.Seen().size(), 1u);
}

TEST(Framework, PaintDeviceContextDrawsIntoTheWindow)
{
    class RedWindow : public CWnd {
    protected:
        void OnPaint() override
        {
            CPaintDC dc(this);
            RECT rc;
            GetClientRect(&rc);
            HBRUSH hRed = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &rc, hRed);
            DeleteObject(hRed);
        }
    } window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "red", WS_POPUP | WS_VISIBLE, 300, 300, 40, 40, nullptr,
                                nullptr));
    UpdateWindow(window.m_hWnd);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &update, FALSE));
    HDC hdc = GetDC(window.m_hWnd);
    EXPECT_EQ(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
    ReleaseDC(window.m_hWnd, hdc);
}

class ScriptedApp : public CWinApp {
public:
    enum Plan { refuse, quitWith7, throwFileError };
    explicit ScriptedApp(Plan plan) : CWinApp("Scripted"), m_plan(plan) {}
    BOOL InitInstance() override
    {
        if (m_plan == throwFileError)
            throw CFileException(CFileException::writeError, "C:\\Windows\\uninst.exe", ERROR_ACCESS_DENIED);
        if (m_plan == quitWith7)
            PostQuitMessage(7);
        return m_plan == quitWith7;
    }
    int ExitInstance() override { return m_plan == refuse ? 3 : CWinApp::ExitInstance(); }

private:
    Plan m_plan;
};

struct StartCase {
    ScriptedApp::Plan plan;
    int nExitCode;
    size_t nMessages;
};

TEST(Framework, WinMainRunsTheApplicationObject)
{
    const StartCase cases[] = {{ScriptedApp::refuse, 3, 0}, {ScriptedApp::quitWith7, 7, 0},
                               {ScriptedApp::throwFileError, 1, 1}};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.plan);
        ScriptedApp app(c.plan);
        ASSERT_EQ(AfxGetApp(), &app);
        ModalDriver user({Press(IDOK)});
        EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW), c.nExitCode);
        ASSERT_EQ(user.Seen().size(), c.nMessages);
        if (c.nMessages) {
            EXPECT_EQ(user.Seen()[0].caption, "Scripted");
            EXPECT_NE(user.Seen()[0].texts.back().find("C:\\Windows\\uninst.exe"), std::string::npos);
        }
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(Framework, TheApplicationNameCanBeReplacedWithAnotherStrdupedName)
{
    CWinApp unnamed;
    EXPECT_STREQ(unnamed.m_pszAppName, "ui_tests");
    free(const_cast<char*>(unnamed.m_pszAppName));
    unnamed.m_pszAppName = strdup("Setup");
    EXPECT_EQ(AfxGetAppName(), "Setup");
    ModalDriver user({Press(IDOK)});
    EXPECT_EQ(AfxMessageBox(IDS_INSTALL_FINISHED, MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].caption, "Setup");
    EXPECT_EQ(user.Seen()[0].texts.back(), ResourceString(IDS_INSTALL_FINISHED));
}

TEST(Framework, StringsLoadFromTheResourceModule)
{
    CString strText;
    EXPECT_TRUE(strText.LoadString(IDS_PROGRESS_CAPTION));
    EXPECT_EQ(strText, ResourceString(IDS_PROGRESS_CAPTION).c_str());
    EXPECT_FALSE(strText.IsEmpty());
    EXPECT_FALSE(strText.LoadString(4242));
    EXPECT_TRUE(strText.IsEmpty());
    AfxSetResourceHandle(GetModuleHandleA("kernel32.dll"));
    EXPECT_FALSE(strText.LoadString(IDS_PROGRESS_CAPTION));
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(strText.LoadString(IDS_WRONG_VOLUME));
}

TEST(Framework, WaitCursorShowsTheHourglassWhileItLives)
{
    HCURSOR hArrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(hArrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), hArrow);
}

}  // namespace
