// The scripted user: a thread timer that finds and answers modal windows.
#include "modal_driver.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include "res/resource.h"
#include "control_access.h"

namespace {

// OnTimer is a static callback that gets no object, so it reaches the driver through this pointer;
// the constructor refuses a second driver while one is set, and the destructor clears it.
ModalDriver* g_pActive = nullptr;  // one driver at a time on the one test thread
// A window property that marks a dialog as answered, so later ticks skip it; a revisit step leaves
// it unset so the same dialog is picked again once it is enabled.
constexpr char kSeenProperty[] = "ostest.seen";
constexpr UINT kPollMillis = 20;
// More unexpected windows than this means the code under test asks without end.
constexpr int kMaxUnexpected = 20;

// Travels through EnumThreadWindows' LPARAM: the windows to skip go in, and the first match comes
// out (null when none).
struct Candidate {
    const std::set<HWND>* pIgnored;
    HWND hFound;
};

// Returning FALSE stops the enumeration at the first match. A match is a dialog-class ("#32770")
// top-level window of this thread that is enabled, unmarked and not ignored. A dialog that is
// disabled under its own modal child is passed over until that child closes.
BOOL CALLBACK FindCandidate(HWND hWnd, LPARAM lParam)
{
    auto* pCandidate = reinterpret_cast<Candidate*>(lParam);
    char className[16] = "";
    GetClassNameA(hWnd, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowEnabled(hWnd) || GetPropA(hWnd, kSeenProperty) ||
        pCandidate->pIgnored->count(hWnd))
        return TRUE;
    // The install progress dialog is modeless and takes no answer: a user only watches it.
    if (GetDlgItem(hWnd, IDC_PROGRESS_BAR))
        return TRUE;
    pCandidate->hFound = hWnd;
    return FALSE;
}

// EnumChildWindows also visits nested children, so their static texts are collected too; empty
// statics are left out. It always returns TRUE so that every child is visited.
BOOL CALLBACK CollectStatic(HWND hWnd, LPARAM lParam)
{
    char className[16] = "";
    GetClassNameA(hWnd, className, sizeof className);
    std::string text = WindowText(hWnd);
    if (lstrcmpiA(className, "Static") == 0 && !text.empty())
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(text);
    return TRUE;
}

// A window counts as a volume prompt only if it has an IDC_VOLUME_PATH control; the prompt text is
// read only in that case.
SeenWindow Describe(HWND hDlg)
{
    SeenWindow seen;
    seen.caption = WindowText(hDlg);
    EnumChildWindows(hDlg, CollectStatic, reinterpret_cast<LPARAM>(&seen.texts));
    if (HWND hPath = GetDlgItem(hDlg, IDC_VOLUME_PATH)) {
        seen.isVolumePrompt = true;
        seen.volumePath = WindowText(hPath);
        seen.volumePrompt = WindowText(GetDlgItem(hDlg, IDC_VOLUME_PROMPT));
    }
    return seen;
}

}  // namespace

// nID is captured by value because the step runs later, from the timer.
ModalStep Press(int nID)
{
    return ModalStep{[nID](HWND hDlg) { PressButton(hDlg, nID); }};
}

// The text is set before the button is pressed, so the dialog's handler reads the typed value.
ModalStep TypeAndPress(int nEdit, const std::string& text, int nButton)
{
    return ModalStep{[nEdit, text, nButton](HWND hDlg) {
        SetDlgItemTextA(hDlg, nEdit, text.c_str());
        PressButton(hDlg, nButton);
    }};
}

// A thread timer (no window) is used so that any modal loop's DispatchMessage on this thread calls
// OnTimer; nothing happens unless the thread pumps messages. g_pActive is set before the timer
// starts, so the first tick finds it.
ModalDriver::ModalDriver(std::vector<ModalStep> steps, std::set<HWND> ignored)
    : m_steps(std::move(steps)), m_ignored(std::move(ignored))
{
    if (g_pActive)
        throw std::logic_error("one modal driver at a time");
    g_pActive = this;
    m_nTimer = SetTimer(nullptr, 0, kPollMillis, OnTimer);
}

ModalDriver::~ModalDriver()
{
    // The timer is killed before the pointer is cleared, so no tick can reach a driver that is
    // being destroyed.
    KillTimer(nullptr, m_nTimer);
    g_pActive = nullptr;
}

void CALLBACK ModalDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_pActive)
        g_pActive->Poll();
}

// Each tick handles at most one dialog. A step that already has a window is not interrupted by
// later ticks, because m_bActing is set around the action.
void ModalDriver::Poll()
{
    if (m_bActing)  // an action that pumps messages must not be re-entered
        return;
    Candidate candidate = {&m_ignored, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindCandidate, reinterpret_cast<LPARAM>(&candidate));
    HWND hDlg = candidate.hFound;
    if (!hDlg)
        return;
    m_bActing = true;
    if (m_nNext < m_steps.size()) {
        // The index moves on before act runs, so a tick that re-enters during the action cannot
        // reuse this step.
        const ModalStep& step = m_steps[m_nNext++];
        if (!step.bRevisit)
            SetPropA(hDlg, kSeenProperty, reinterpret_cast<HANDLE>(1));
        // The window is described before act runs, because the action usually closes it.
        m_seen.push_back(Describe(hDlg));
        step.act(hDlg);
    } else {
        SetPropA(hDlg, kSeenProperty, reinterpret_cast<HANDLE>(1));
        m_seen.push_back(Describe(hDlg));
        // With kMaxUnexpected at 20, the 21st window met after the steps run out ends the process
        // with exit code 3.
        if (++m_nUnexpected > kMaxUnexpected) {
            // No way back to the test from here: end the program as a failure, saying why.
            fprintf(stderr, "modal driver: more than %d unexpected windows, the last one \"%s\"; giving up\n",
                    kMaxUnexpected, m_seen.back().caption.c_str());
            fflush(stderr);
            ExitProcess(3);
        }
        // Every unexpected window is marked, recorded and cancelled, so the code under test gets a
        // Cancel answer.
        PressButton(hDlg, IDCANCEL);
    }
    m_bActing = false;
}

// ShowsText needs a whole static text to be equal; ShowsPart accepts any text that contains part.
bool ShowsText(const SeenWindow& seen, const std::string& text)
{
    return std::find(seen.texts.begin(), seen.texts.end(), text) != seen.texts.end();
}

bool ShowsPart(const SeenWindow& seen, const std::string& part)
{
    return std::any_of(seen.texts.begin(), seen.texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// The buffer starts empty, so a missing string gives "", and a string longer than 1023 characters
// is cut short.
std::string ResourceString(UINT nId)
{
    char buffer[1024] = "";
    LoadStringA(GetModuleHandleA(nullptr), nId, buffer, sizeof buffer);
    return buffer;
}
