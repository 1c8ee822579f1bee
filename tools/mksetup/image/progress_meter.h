// The progress line on a terminal: files and bytes done, rate and time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ProgressMeter {
public:
    // Shows nothing unless bEnabled (a terminal, and not -q).
    ProgressMeter(bool bEnabled, size_t nFiles, uint64_t nBytes);
    // One more file of nBytes is done.
    void Advance(uint64_t nBytes);
    // Ends the line.
    void Finish();

private:
    void Draw(bool bFinal);

    bool m_bEnabled;
    size_t m_nFiles;
    uint64_t m_nBytes;
    size_t m_nFilesDone = 0;
    uint64_t m_nBytesDone = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

// True when stderr is a terminal.
bool StderrIsTerminal();
