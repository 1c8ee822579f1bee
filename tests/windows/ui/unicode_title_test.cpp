// Titles in scripts beyond any one ANSI code page: the backdrop holds them as given and paints their
// letters; a screenshot of each goes to <build>/screenshots/.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>
#include "app/backdrop_wnd.h"
#include "framework/wide_text.h"
#include "screenshot.h"

namespace {

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Which pixels of the title's corner are white: the letters painted.
std::vector<bool> TitleLetters(HWND hWnd)
{
    HDC hdc = GetDC(hWnd);
    std::vector<bool> letters;
    for (int y = 25; y < 110; ++y)
        for (int x = 35; x < 700; ++x)
            letters.push_back(GetPixel(hdc, x, y) == RGB(255, 255, 255));
    ReleaseDC(hWnd, hdc);
    return letters;
}

struct Painted {
    std::wstring text;
    std::vector<bool> letters;
};

// Shows a backdrop with that title; what the window holds and paints.
Painted PaintBackdrop(const std::string& strTitle, const std::string& strScreenshot)
{
    CBackdropWnd backdrop(strTitle.c_str());
    HWND hWnd = backdrop.GetSafeHwnd();
    EXPECT_NE(hWnd, nullptr);
    Pump();
    UpdateWindow(hWnd);
    Pump();
    wchar_t text[128] = L"";
    GetWindowTextW(hWnd, text, 128);
    if (!strScreenshot.empty() && !ScreenshotFolder().empty())
        SaveWindowScreenshot(hWnd, ScreenshotFolder() + strScreenshot);
    return Painted{text, TitleLetters(hWnd)};
}

struct TitleCase {
    const char* screenshot;
    const char* title;         // UTF-8
    const wchar_t* expected;   // the same in UTF-16
    const char* questionMarks; // what a reading in code page 1252 would leave of it
};

const TitleCase kTitles[] = {
    {"backdrop_title_greek.png", "Ωμέγα Έκδοση", L"Ωμέγα Έκδοση", "????? ??????"},
    {"backdrop_title_cyrillic.png", "Привет Мир", L"Привет Мир", "?????? ???"},
    {"backdrop_title_mixed.png", "Café 日本 😀 Ωμέγα", L"Café 日本 😀 Ωμέγα", "Caf? ?? ?? ?????"},
};

}  // namespace

TEST(UnicodeTitle, TheBackdropHoldsAndPaintsTheLettersOfAnyScript)
{
    for (const TitleCase& c : kTitles) {
        SCOPED_TRACE(c.screenshot);
        Painted shown = PaintBackdrop(c.title, c.screenshot);
        EXPECT_EQ(shown.text, std::wstring(c.expected));
        EXPECT_EQ(Utf8FromWide(shown.text.c_str()), CString(c.title));
        Painted lossy = PaintBackdrop(c.questionMarks, "");
        int nLetterPixels = 0;
        for (bool b : shown.letters)
            nLetterPixels += b;
        EXPECT_GT(nLetterPixels, 50) << "no title painted";
        EXPECT_NE(shown.letters, lossy.letters) << "the title is painted as question marks";
    }
}
