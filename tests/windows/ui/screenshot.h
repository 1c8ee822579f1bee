// Saves what a window shows on the screen as a PNG file, for looking at dialog layouts.
#pragma once

#include <windows.h>
#include <string>

// The folder for screenshots under the build tree (from ONESETUP_BUILD_DIR, seen from Wine),
// created if needed and ending in a backslash; empty when the variable is not set.
std::string ScreenshotFolder();
// Copies the window's screen area (frame included) into a PNG file; throws on failure.
void SaveWindowScreenshot(HWND hWnd, const std::string& path);
