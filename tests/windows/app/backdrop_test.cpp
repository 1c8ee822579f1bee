// The backdrop in the test's own process: it covers the desktop, and paints the gradient and
// the shadowed title.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/backdrop_wnd.h"

namespace {

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

TEST(Backdrop, CoversTheDesktopAndPaintsAGradientUnderAShadowedTitle)
{
    CBackdropWnd backdrop("Acme Editor");
    HWND hWnd = backdrop.GetSafeHwnd();
    ASSERT_NE(hWnd, nullptr);
    Pump();
    UpdateWindow(hWnd);
    Pump();

    RECT desktop, window;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(hWnd, &window);
    EXPECT_TRUE(EqualRect(&desktop, &window));
    EXPECT_TRUE(IsWindowVisible(hWnd));
    char title[64] = "";
    GetWindowTextA(hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Acme Editor");

    HDC hdc = GetDC(hWnd);
    int nHeight = window.bottom - window.top;
    // Pure blue throughout, from bright at the top to almost black at the bottom.
    COLORREF top = GetPixel(hdc, window.right - window.left - 5, 2);
    COLORREF middle = GetPixel(hdc, window.right - window.left - 5, nHeight / 2);
    COLORREF bottom = GetPixel(hdc, window.right - window.left - 5, nHeight - 2);
    for (COLORREF color : {top, middle, bottom}) {
        EXPECT_EQ(GetRValue(color), 0);
        EXPECT_EQ(GetGValue(color), 0);
    }
    EXPECT_GE(GetBValue(top), 240);
    EXPECT_GT(GetBValue(top), GetBValue(middle));
    EXPECT_GT(GetBValue(middle), GetBValue(bottom));
    EXPECT_LE(GetBValue(bottom), 10);

    // White letters with black shadows near the top left corner.
    int nWhite = 0, nBlack = 0;
    for (int y = 30; y < 100; y += 2) {
        for (int x = 40; x < 400; x += 2) {
            COLORREF color = GetPixel(hdc, x, y);
            nWhite += color == RGB(255, 255, 255);
            nBlack += color == RGB(0, 0, 0);
        }
    }
    ReleaseDC(hWnd, hdc);
    EXPECT_GT(nWhite, 50);
    EXPECT_GT(nBlack, 20);
}
