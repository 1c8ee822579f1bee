// Window texts through WM_GETTEXT with a time limit, and button clicks as posted commands.
#include "control_access.h"

namespace {

constexpr UINT kAnswerMillis = 5000;

}  // namespace

std::string WindowText(HWND hWnd)
{
    if (!hWnd)
        return std::string();
    // Sent rather than GetWindowText: that reads a window of another process from its cache
    // only, never asking the control itself.
    DWORD_PTR nLength = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMillis, &nLength))
        return std::string();
    std::string text(static_cast<size_t>(nLength) + 1, '\0');
    DWORD_PTR nCopied = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                             kAnswerMillis, &nCopied))
        return std::string();
    text.resize(static_cast<size_t>(nCopied));
    return text;
}

std::wstring WideWindowText(HWND hWnd)
{
    if (!hWnd)
        return std::wstring();
    DWORD_PTR nLength = 0;
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMillis, &nLength))
        return std::wstring();
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    DWORD_PTR nCopied = 0;
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                             kAnswerMillis, &nCopied))
        return std::wstring();
    text.resize(static_cast<size_t>(nCopied));
    return text;
}

void PressButton(HWND hWnd, int nID)
{
    PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hWnd, nID)));
}
