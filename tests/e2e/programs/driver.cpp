// A scripted user for the setup program: starts it, finds its windows by their controls,
// reads and sets texts, presses buttons and waits for the process to end. Each line of the
// script file is one step; the first step that does not hold ends the run with exit code 1
// and a line on standard error saying which step and why.
//
//   start PROGRAM [ARGS...]      start the program (the module whose strings "message" uses);
//                                its windows and those of the processes it starts are looked for
//   limited                      the next start runs the program with the limited token linked
//                                to the driver's own: as a user without administrator rights
//   patience SECONDS             how long the waits below last (default 30 s; programs started
//                                under an emulated processor take a minute to show a window)
//   steps PATH                   run the steps of PATH here (a file the caller writes during
//                                an earlier sync, from what it found there)
//   dialog CONTROL_ID            wait for a window of the program that holds that control
//   caption TEXT                 the current window's caption is TEXT
//   text CONTROL_ID TEXT         the control's text is TEXT (\n in TEXT stands for CR LF)
//   set CONTROL_ID TEXT          set the control's text
//   click CONTROL_ID             press the button (posted, so a modal loop may start)
//   gone                         the current window disappears (the waits last 30 s unless
//                                patience says otherwise)
//   message STRING_ID            wait for a message box showing that string of the program
//   box                          wait for any message box and write its text to standard output
//   nowindow SECONDS             no window of the program shows up during that time
//   exit SECONDS                 the program ends within that time
//   print CONTROL_ID             write the control's text to standard output
//   utf8 CONTROL_ID              the same in UTF-8, whatever the ANSI code page (0: the caption)
//   mirrored                     write "mirrored 1" when the current window is laid out right to
//                                left (WS_EX_LAYOUTRTL), else "mirrored 0"
//   elapsed                      write the milliseconds since the program was started
//   sync PATH                    create PATH.ready, then wait until PATH.go exists (lets the
//                                caller look at the screen at this point)
//   layout POINTS FACE           write the screen's DPI, the current window's DPI awareness and
//                                client size, the dialog base units of the font FACE at POINTS
//                                for that DPI, then each visible control's place and what its
//                                text needs in that font
//   hide                         hide the current window (uncovering what lies below it)
//
// The scripted user is per-monitor DPI aware where the system knows it: sizes and places are
// the screen's pixels, whatever the DPI and the driven program's DPI awareness.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/win32/control_access.h"
#include "support/win32/program_texts.h"
#include "support/win32/text_fit.h"

namespace {

struct Run {
    PROCESS_INFORMATION process = {};
    HMODULE hStrings = nullptr;
    HWND hCurrent = nullptr;
    LARGE_INTEGER started = {};
    DWORD dwPatience = 30000;  // the longest wait for a window, a message box or an answer
    bool bLimited = false;     // the next start is without administrator rights
};

bool RunScript(Run& run, const char* pszPath);

// A user32 function of Windows 10 (the DPI calls), or NULL.
template <typename Function>
Function User32Function(const char* pszName)
{
    HMODULE hUser32 = GetModuleHandleA("user32.dll");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(hUser32, pszName)));
}

BOOL CALLBACK WriteControlLayout(HWND hControl, LPARAM lParam)
{
    if (!IsWindowVisible(hControl))
        return TRUE;
    char szClass[32] = "";
    GetClassNameA(hControl, szClass, sizeof szClass);
    RECT rect;
    GetWindowRect(hControl, &rect);
    MapWindowPoints(nullptr, GetParent(hControl), reinterpret_cast<POINT*>(&rect), 2);
    SIZE needs = TextNeeds(hControl, reinterpret_cast<HFONT>(lParam));
    printf("control %d %s %ld %ld %ld %ld needs %ld %ld\n", GetDlgCtrlID(hControl), szClass, rect.left, rect.top,
           rect.right, rect.bottom, needs.cx, needs.cy);
    return TRUE;
}

// The "layout" step. The DPI is the screen's as this process sees it: Wine 8 answers
// GetDpiForWindow for another process's window with the DPI its desktop started with.
bool WriteLayout(HWND hWnd, int nPoints, const std::string& face)
{
    using GetWindowContextFn = HANDLE(WINAPI*)(HWND);
    using AwarenessFn = int(WINAPI*)(HANDLE);
    auto pGetWindowContext = User32Function<GetWindowContextFn>("GetWindowDpiAwarenessContext");
    auto pAwareness = User32Function<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    if (!pGetWindowContext || !pAwareness)
        return false;
    HDC hScreen = GetDC(nullptr);
    int nDpi = GetDeviceCaps(hScreen, LOGPIXELSY);
    ReleaseDC(nullptr, hScreen);
    HFONT hFont = CreateFontA(-MulDiv(nPoints, nDpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
    SIZE units = DialogBaseUnits(hFont);
    RECT client;
    GetClientRect(hWnd, &client);
    printf("window dpi %d awareness %d client %ld %ld units %ld %ld\n", nDpi, pAwareness(pGetWindowContext(hWnd)),
           client.right, client.bottom, units.cx, units.cy);
    EnumChildWindows(hWnd, WriteControlLayout, reinterpret_cast<LPARAM>(hFont));
    DeleteObject(hFont);
    return true;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct FindRequest {
    DWORD dwProcessId;
    int nControlId;
    std::string strText;  // for message boxes: the text of the static control
    HWND hFound;
    std::vector<DWORD> family;  // the process and the processes it started
};

// dwProcessId and the processes whose parent it is (a setup program that starts itself elevated).
std::vector<DWORD> ProcessFamily(DWORD dwProcessId)
{
    std::vector<DWORD> family{dwProcessId};
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return family;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL bMore = Process32First(hSnapshot, &entry); bMore; bMore = Process32Next(hSnapshot, &entry))
        if (entry.th32ParentProcessID == dwProcessId)
            family.push_back(entry.th32ProcessID);
    CloseHandle(hSnapshot);
    return family;
}

bool InFamily(const FindRequest& request, DWORD dwProcessId)
{
    return std::find(request.family.begin(), request.family.end(), dwProcessId) != request.family.end();
}

BOOL CALLBACK FindWindowOfProcess(HWND hWnd, LPARAM lParam)
{
    auto* request = reinterpret_cast<FindRequest*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (!InFamily(*request, dwProcessId) || !IsWindowVisible(hWnd))
        return TRUE;
    HWND hControl = GetDlgItem(hWnd, request->nControlId);
    if (!hControl)
        return TRUE;
    if (!request->strText.empty() && WindowText(hControl) != request->strText)
        return TRUE;
    request->hFound = hWnd;
    return FALSE;
}

HWND WaitForWindow(const Run& run, int nControlId, const std::string& strText, DWORD dwMillis)
{
    DWORD dwStart = GetTickCount();
    do {
        FindRequest request = {run.process.dwProcessId, nControlId, strText, nullptr,
                               ProcessFamily(run.process.dwProcessId)};
        EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&request));
        if (request.hFound)
            return request.hFound;
        Sleep(50);
    } while (GetTickCount() - dwStart < dwMillis);
    return nullptr;
}

BOOL CALLBACK AnyWindowOfProcess(HWND hWnd, LPARAM lParam)
{
    auto* request = reinterpret_cast<FindRequest*>(lParam);
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (InFamily(*request, dwProcessId) && IsWindowVisible(hWnd)) {
        request->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

std::vector<std::string> SplitArgs(const std::string& line, std::string* pRest)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    in >> word;
    words.push_back(word);
    if (word == "start" || word == "caption") {
        // The rest of the line as one text.
    } else if (in >> word) {
        words.push_back(word);
    }
    std::string rest;
    std::getline(in, rest);
    size_t first = rest.find_first_not_of(' ');
    *pRest = first == std::string::npos ? "" : rest.substr(first);
    return words;
}

std::string Seconds(const Run& run)
{
    return std::to_string(run.dwPatience / 1000) + " s";
}

bool Fail(int nLine, const std::string& line, const std::string& why)
{
    fprintf(stderr, "driver: step %d \"%s\" failed: %s\n", nLine, line.c_str(), why.c_str());
    return false;
}

bool Step(Run& run, int nLine, const std::string& line)
{
    std::string rest;
    std::vector<std::string> words = SplitArgs(line, &rest);
    const std::string& verb = words[0];
    int nId = words.size() > 1 ? atoi(words[1].c_str()) : 0;

    if (verb == "start") {
        std::string program = rest.substr(0, rest.find(' '));
        std::string commandLine = "\"" + program + "\"" + rest.substr(program.size());
        // Started as from a file window: in the program's own folder.
        std::string folder = program.substr(0, program.find_last_of('\\') + 1);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        // Wine runs every process elevated; the token linked to it is the limited one.
        HANDLE hToken = nullptr;
        TOKEN_LINKED_TOKEN linked = {};
        DWORD dwSize = 0;
        if (run.bLimited && (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken) ||
                             !GetTokenInformation(hToken, TokenLinkedToken, &linked, sizeof linked, &dwSize)))
            return Fail(nLine, line, "no limited token: error " + std::to_string(GetLastError()));
        if (hToken)
            CloseHandle(hToken);
        BOOL bStarted = run.bLimited ? CreateProcessAsUserA(linked.LinkedToken, program.c_str(), &commandLine[0], nullptr,
                                                            nullptr, FALSE, 0, nullptr,
                                                            folder.empty() ? nullptr : folder.c_str(), &si, &run.process)
                                     : CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                                      folder.empty() ? nullptr : folder.c_str(), &si, &run.process);
        if (linked.LinkedToken)
            CloseHandle(linked.LinkedToken);
        if (!bStarted)
            return Fail(nLine, line, "CreateProcess error " + std::to_string(GetLastError()));
        QueryPerformanceCounter(&run.started);
        run.hStrings = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        return true;
    }
    if (verb == "limited") {
        run.bLimited = true;
        return true;
    }
    if (verb == "patience") {
        run.dwPatience = static_cast<DWORD>(nId) * 1000;
        return nId > 0 ? true : Fail(nLine, line, "not a number of seconds");
    }
    if (verb == "steps") {
        if (words.size() < 2)
            return Fail(nLine, line, "no file named");
        std::string path = words[1] + (rest.empty() ? "" : " " + rest);
        return RunScript(run, path.c_str()) ? true : Fail(nLine, line, "a step of that file failed");
    }
    if (verb == "dialog") {
        run.hCurrent = WaitForWindow(run, nId, "", run.dwPatience);
        return run.hCurrent ? true : Fail(nLine, line, "no such window within " + Seconds(run));
    }
    if (verb == "message") {
        const std::string text = ProgramText(run.hStrings, nId);
        if (text.empty())
            return Fail(nLine, line, "the program has no string " + words[1]);
        run.hCurrent = WaitForWindow(run, 0xFFFF, text, run.dwPatience);
        return run.hCurrent ? true : Fail(nLine, line, "no message box \"" + text + "\" within " + Seconds(run));
    }
    if (verb == "elapsed") {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        printf("elapsed %.1f ms\n", (now.QuadPart - run.started.QuadPart) * 1000.0 / frequency.QuadPart);
        return true;
    }
    if (verb == "box") {
        run.hCurrent = WaitForWindow(run, 0xFFFF, "", run.dwPatience);
        if (!run.hCurrent)
            return Fail(nLine, line, "no message box within " + Seconds(run));
        printf("box: %s\n", WindowText(GetDlgItem(run.hCurrent, 0xFFFF)).c_str());
        return true;
    }
    if (verb == "nowindow") {
        DWORD dwStart = GetTickCount();
        do {
            FindRequest request = {run.process.dwProcessId, 0, "", nullptr, ProcessFamily(run.process.dwProcessId)};
            EnumWindows(AnyWindowOfProcess, reinterpret_cast<LPARAM>(&request));
            if (request.hFound && WaitForSingleObject(run.process.hProcess, 0) != WAIT_OBJECT_0)
                return Fail(nLine, line, "a window appeared: \"" + WindowText(request.hFound) + "\"");
            Sleep(50);
        } while (GetTickCount() - dwStart < static_cast<DWORD>(atoi(words[1].c_str()) * 1000));
        return true;
    }
    if (verb == "sync") {
        std::string ready = words[1] + ".ready", go = words[1] + ".go";
        std::ofstream(ready.c_str()) << "ready\n";
        DWORD dwStart = GetTickCount();
        do {
            if (GetFileAttributesA(go.c_str()) != INVALID_FILE_ATTRIBUTES)
                return true;
            Sleep(50);
        } while (GetTickCount() - dwStart < run.dwPatience);
        return Fail(nLine, line, "nobody answered within " + Seconds(run));
    }
    if (verb == "exit") {
        DWORD dwWait = WaitForSingleObject(run.process.hProcess, nId * 1000);
        if (dwWait != WAIT_OBJECT_0)
            return Fail(nLine, line, "the program is still running");
        DWORD dwCode = 0;
        GetExitCodeProcess(run.process.hProcess, &dwCode);
        printf("exit code %lu\n", dwCode);
        return true;
    }
    if (verb == "gone") {
        DWORD dwStart = GetTickCount();
        while (run.hCurrent && IsWindow(run.hCurrent) && IsWindowVisible(run.hCurrent) &&
               GetTickCount() - dwStart < run.dwPatience)
            Sleep(50);
        if (run.hCurrent && IsWindow(run.hCurrent) && IsWindowVisible(run.hCurrent))
            return Fail(nLine, line, "the window is still there");
        run.hCurrent = nullptr;
        return true;
    }
    if (!run.hCurrent || !IsWindow(run.hCurrent))
        return Fail(nLine, line, "no current window");
    if (verb == "layout")
        return WriteLayout(run.hCurrent, nId, rest) ? true : Fail(nLine, line, "this system has no DPI calls");
    if (verb == "hide") {
        ShowWindow(run.hCurrent, SW_HIDE);
        return true;
    }
    if (verb == "mirrored") {
        printf("mirrored %d\n", (GetWindowLongPtrW(run.hCurrent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? 1 : 0);
        return true;
    }
    if (verb == "utf8") {
        const std::wstring text = WideWindowText(nId ? GetDlgItem(run.hCurrent, nId) : run.hCurrent);
        std::string utf8(text.size() * 3 + 1, '\0');
        utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                                            &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr)));
        printf("utf8 %d: %s\n", nId, utf8.c_str());
        return true;
    }
    if (verb == "caption") {
        std::string actual = WindowText(run.hCurrent);
        return actual == Unescape(rest) ? true : Fail(nLine, line, "caption is \"" + actual + "\"");
    }
    HWND hControl = GetDlgItem(run.hCurrent, nId);
    if (!hControl)
        return Fail(nLine, line, "no control " + words[1]);
    if (verb == "text") {
        std::string actual = WindowText(hControl);
        return actual == Unescape(rest) ? true : Fail(nLine, line, "text is \"" + actual + "\"");
    }
    if (verb == "print") {
        printf("%s\n", WindowText(hControl).c_str());
        return true;
    }
    if (verb == "set") {
        SendMessageA(hControl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rest.c_str()));
        return true;
    }
    if (verb == "click") {
        PressButton(run.hCurrent, nId);
        return true;
    }
    return Fail(nLine, line, "unknown step");
}

// Runs the steps of one script file until one does not hold; false when one failed or the file
// cannot be read.
bool RunScript(Run& run, const char* pszPath)
{
    std::ifstream script(pszPath);
    if (!script) {
        fprintf(stderr, "driver: cannot read %s\n", pszPath);
        return false;
    }
    std::string line;
    int nLine = 0;
    while (std::getline(script, line)) {
        ++nLine;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!Step(run, nLine, line))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: driver SCRIPT\n");
        return 2;
    }
    if (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "driver: cannot read %s\n", argv[1]);
        return 2;
    }
    using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);
    if (auto pSetThreadContext = User32Function<SetThreadContextFn>("SetThreadDpiAwarenessContext"))
        pSetThreadContext(reinterpret_cast<HANDLE>(-3));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
    Run run;
    bool bOk = RunScript(run, argv[1]);
    fflush(stdout);
    if (!bOk && run.process.hProcess && WaitForSingleObject(run.process.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(run.process.hProcess, 99);
    return bOk ? 0 : 1;
}
