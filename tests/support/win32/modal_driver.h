// A scripted user for the modal windows (dialogs, message boxes, file dialogs) that code under
// test opens on this thread. A thread timer, which modal loops dispatch, looks for a new
// enabled dialog window; the next step is applied to it and what it showed is recorded. When
// the steps run out, every further window is cancelled and counted as unexpected; a loop that
// keeps asking ends the test program with a failure instead of hanging it.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>
#include "control_access.h"

// What one modal window showed when the driver met it.
struct SeenWindow {
    std::string caption;
    std::vector<std::string> texts;  // static controls, in child order
    std::string volumePrompt;        // control 1502, empty when absent
    std::string volumePath;          // control 1500, empty when absent
    bool isVolumePrompt = false;     // it has control 1500
};

struct ModalStep {
    // Acts on the window, normally by posting a command that closes it.
    std::function<void(HWND)> act;
    // The window stays the current one (its action opens another modal window, and the
    // next step acts on this window again once it is enabled).
    bool bRevisit = false;
};

class ModalDriver {
public:
    explicit ModalDriver(std::vector<ModalStep> steps, std::set<HWND> ignored = {});
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    const std::vector<SeenWindow>& Seen() const { return m_seen; }
    // Windows met after the steps ran out.
    int Unexpected() const { return m_nUnexpected; }
    // Steps not used.
    size_t Remaining() const { return m_steps.size() - m_nNext; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Poll();

    std::vector<ModalStep> m_steps;
    std::set<HWND> m_ignored;
    size_t m_nNext = 0;
    std::vector<SeenWindow> m_seen;
    int m_nUnexpected = 0;
    UINT_PTR m_nTimer = 0;
    bool m_bActing = false;
};

// Whether one of the window's texts is text; whether one holds part.
bool ShowsText(const SeenWindow& seen, const std::string& text);
bool ShowsPart(const SeenWindow& seen, const std::string& part);
// The test program's own string resource nId (empty when there is none).
std::string ResourceString(UINT nId);

// Steps: press a button; type into control nEdit, then press nButton.
ModalStep Press(int nID);
ModalStep TypeAndPress(int nEdit, const std::string& text, int nButton);
