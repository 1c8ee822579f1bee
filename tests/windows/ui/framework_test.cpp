// The window framework on real windows: creation and lookup, texts, fatal errors, start-up
// through WinMain, strings, message boxes, cursors and painting.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include "framework/dialog.h"
#include "framework/fatal_error.h"
#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "framework/resources.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "support/win32/modal_driver.h"
#include "res/resource.h"
#include "ui_test_support.h"

namespace {

// FromHandle finds only windows created through the framework. The desktop window and a null
// handle both give nullptr.
TEST(Framework, WindowsCreatedHereAreFoundFromTheirHandleAndForeignOnesAreNot)
{
    OwnerWindow owner;
    ASSERT_TRUE(IsWindow(owner.m_hWnd));
    EXPECT_EQ(CWnd::FromHandle(owner.m_hWnd), &owner);
    EXPECT_EQ(CWnd::FromHandle(GetDesktopWindow()), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), "first", WS_POPUP, 0, 0, 50, 50, owner.m_hWnd, nullptr));
    // For a WS_POPUP window, GetParent reports the owner passed at creation.
    EXPECT_EQ(popup.GetParent(), &owner);  // the owner of a pop-up
    popup.SetWindowText("Acme Editor 2.0");
    CString strText;
    popup.GetWindowText(strText);
    EXPECT_EQ(strText, "Acme Editor 2.0");

    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_INSTALL_PROGRESS, &owner));
    EXPECT_EQ(CWnd::FromHandle(dlg.m_hWnd), &dlg);
    // Controls created from the dialog template have no framework object, so FromHandle returns
    // nullptr for them.
    EXPECT_EQ(CWnd::FromHandle(GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_BAR)), nullptr);

    HWND hPopup = popup.m_hWnd;
    // DestroyWindow also clears m_hWnd, and the old handle stops being a window.
    EXPECT_TRUE(popup.DestroyWindow());
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hPopup));
}

// Attach takes a handle without owning it. At scope end the destructor destroys the window the
// object created and leaves the attached one, which the test then destroys itself.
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

// The same class style gives the same class name, and a different style gives another name. The
// registered class has no cursor and no background brush.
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

// A fatal error's text, told on the error stream so that the death test can see it.
void ReportToStandardError(const char* pszText)
{
    fprintf(stderr, "told: %s\n", pszText);
}

void CleanUpToStandardError(void* pContext)
{
    fprintf(stderr, "cleaned up %s\n", static_cast<const char*>(pContext));
}

// Each case holds a name for the trace, a function that fails in a way the program cannot recover
// from, and a regular expression for the text that must be reported.
struct FatalCase {
    const char* name;
    void (*fnFail)();
    const char* pszExpected;  // a regular expression for what is told
};

TEST(FrameworkDeathTest, WhatCannotComeBackEndsTheProgramAfterTheCleanupWithItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase cases[] = {
        // The standard library's own errors, told by the library's texts.
        {"position past a string's end", [] { (void)std::string("abc").substr(5); },
         "basic_string::substr.*\\(which is 5\\).*\\(which is 3\\)"},
        {"vector too long", [] { std::vector<char> v; v.reserve(v.max_size() + 1); }, "vector::reserve"},
        // Memory that cannot be had (here: more than the address space).
        {"out of memory",
         [] {
             // Kept where the compiler cannot see it go unused, which would spare the allocation.
             static char* volatile s_pKept = nullptr;
             // Half of size_t's range is more than the address space can supply. Making the size
             // volatile keeps the compiler from treating it as a constant.
             volatile size_t nBytes = static_cast<size_t>(-1) / 2;
             // Storing into a volatile static keeps the allocation observable, so the compiler
             // cannot drop it.
             s_pKept = new char[nBytes];
             (void)s_pKept;
         },
         "not enough memory"},
        {"a fatal error as such", [] { AfxFatalError("the volume list is broken"); }, "the volume list is broken"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler and cleanup are set inside the statement, so they exist in the child process
        // that EXPECT_EXIT runs. The child must exit with 42, writing the cleanup line before the
        // reported text, as the expected pattern's order requires.
        EXPECT_EXIT(
            {
                static char szWhat[] = "the temporary file";
                AfxSetFatalErrorHandling(ReportToStandardError, 42);
                AfxSetFatalCleanup(CleanUpToStandardError, szWhat);
                c.fnFail();
            },
            ::testing::ExitedWithCode(42), std::string("cleaned up the temporary file\ntold: .*") + c.pszExpected);
    }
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
    // After UpdateWindow there is no update region left, meaning CPaintDC validated the whole
    // client area when painting ended.
    EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &update, FALSE));
    HDC hdc = GetDC(window.m_hWnd);
    EXPECT_EQ(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
    ReleaseDC(window.m_hWnd, hdc);
}

// Under the refuse plan, InitInstance returns FALSE and ExitInstance returns 3. Under the
// quitWith7 plan, InitInstance posts a quit message with 7 and returns TRUE, and ExitInstance is
// the base one.
class ScriptedApp : public CWinApp {
public:
    enum Plan { refuse, quitWith7 };
    explicit ScriptedApp(Plan plan) : CWinApp("Scripted"), m_plan(plan) {}
    BOOL InitInstance() override
    {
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
    // Neither plan is expected to show a message box: ModalDriver must see no dialogs.
    const StartCase cases[] = {{ScriptedApp::refuse, 3, 0}, {ScriptedApp::quitWith7, 7, 0}};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.plan);
        ScriptedApp app(c.plan);
        // Constructing the application object makes it the one AfxGetApp returns. After the loop,
        // once every object is destroyed, AfxGetApp returns nullptr again.
        ASSERT_EQ(AfxGetApp(), &app);
        ModalDriver user({Press(IDOK)});
        EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW), c.nExitCode);
        EXPECT_EQ(user.Seen().size(), c.nMessages);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(Framework, TheApplicationNameCanBeReplacedWithAnotherStrdupedName)
{
    CWinApp unnamed;
    EXPECT_STREQ(unnamed.m_pszAppName, "ui_tests");
    // The name is released with free, so its replacement has to come from malloc, here through
    // strdup.
    free(const_cast<char*>(unnamed.m_pszAppName));
    unnamed.m_pszAppName = strdup("Setup");
    EXPECT_EQ(AfxGetAppName(), "Setup");
    ModalDriver user({Press(IDOK)});
    // The message box takes the replaced application name as its caption.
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
    // An identifier missing from the string table makes LoadString return false and leaves the
    // string empty.
    EXPECT_FALSE(strText.LoadString(4242));
    EXPECT_TRUE(strText.IsEmpty());
    // Pointing the resource handle at kernel32 makes the load fail. Passing nullptr afterwards
    // brings back the default module.
    AfxSetResourceHandle(GetModuleHandleA("kernel32.dll"));
    EXPECT_FALSE(strText.LoadString(IDS_PROGRESS_CAPTION));
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(strText.LoadString(IDS_WRONG_VOLUME));
}

// The programs' UTF-8 texts (scripts/program-texts.py) say what the string tables they are made from
// say, escapes (\n, \t, \\) included: every string of the test program's table, read both ways.
TEST(Framework, TextsMatchTheStringTables)
{
    int nCompared = 0;
    for (UINT nId = 1; nId < 0x10000; ++nId) {
        wchar_t* pTable = nullptr;
        // With a buffer length of 0, LoadStringW stores a pointer to the resource's own text and
        // returns its length. That text is not zero-terminated, so it is copied by its pointer
        // range.
        const int nLength = LoadStringW(GetModuleHandleW(nullptr), nId, reinterpret_cast<LPWSTR>(&pTable), 0);
        if (nLength <= 0)
            continue;
        CString strText;
        EXPECT_TRUE(strText.LoadString(nId)) << nId;
        EXPECT_EQ(std::string(strText), std::string(pTable, pTable + nLength)) << nId;
        ++nCompared;
    }
    // Requiring more than 40 comparisons keeps the test from passing when the loop finds no
    // strings.
    EXPECT_GT(nCompared, 40);
}

TEST(Framework, WaitCursorShowsTheHourglassWhileItLives)
{
    HCURSOR hArrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(hArrow);
    {
        CWaitCursor wait;
        // While a CWaitCursor lives, the cursor is the wait cursor; once it is destroyed, the
        // earlier arrow is back.
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), hArrow);
}

}  // namespace
