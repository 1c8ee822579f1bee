// Drawing the progress line, at most ten times a second.
#include "progress_meter.h"

#include <cstdio>
#include <unistd.h>
#include "project/number_text.h"

bool StderrIsTerminal()
{
    // isatty returns 1 only when the descriptor is a terminal.
    return isatty(STDERR_FILENO) == 1;
}

ProgressMeter::ProgressMeter(bool bEnabled, size_t nFiles, uint64_t nBytes)
    : m_bEnabled(bEnabled), m_nFiles(nFiles), m_nBytes(nBytes), m_start(std::chrono::steady_clock::now()),
      m_lastDraw(m_start)
{
}

void ProgressMeter::Advance(uint64_t nBytes)
{
    ++m_nFilesDone;
    m_nBytesDone += nBytes;
    auto now = std::chrono::steady_clock::now();
    // Every file is counted, but the line is redrawn only after 100 ms have passed. Because
    // m_lastDraw starts at m_start, the first draw comes no earlier than 100 ms after
    // construction.
    if (now - m_lastDraw >= std::chrono::milliseconds(100)) {
        m_lastDraw = now;
        Draw(false);
    }
}

void ProgressMeter::Finish()
{
    // The final state is drawn whatever the throttle, followed by the newline. A build with no
    // files prints nothing.
    if (m_bEnabled && m_nFiles > 0) {
        Draw(true);
        std::fputc('\n', stderr);
    }
}

void ProgressMeter::Draw(bool bFinal)
{
    if (!m_bEnabled)
        return;
    const int kWidth = 24;
    // With zero total bytes the bar shows as full. For 3 MB done of 8 MB, the fraction is 0.375
    // and 0.375 × 24 gives 9 '#' followed by 15 '.'.
    double fraction = m_nBytes ? double(m_nBytesDone) / double(m_nBytes) : 1.0;
    int filled = static_cast<int>(fraction * kWidth);
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // Before any time or bytes have passed the rate is 0, so the time left shows "--".
    double rate = seconds > 0 ? double(m_nBytesDone) / seconds : 0;
    std::string eta = "--";
    if (bFinal)
        eta = "done";
    else if (rate > 0)
        eta = std::to_string(static_cast<long>(double(m_nBytes - m_nBytesDone) / rate)) + "s left";
    // The leading \r rewrites the same line, and the trailing spaces cover leftovers from a longer
    // previous line.
    std::fprintf(stderr, "\r[%s] %zu/%zu files  %s/%s  %s/s  %s   ", bar.c_str(), m_nFilesDone, m_nFiles,
                 FormatBytes(double(m_nBytesDone)).c_str(), FormatBytes(double(m_nBytes)).c_str(),
                 FormatBytes(rate).c_str(), eta.c_str());
    std::fflush(stderr);
}
