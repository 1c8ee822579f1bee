// CDigestThread: the owner fills buffers and hands them over with the ends of contents as a queue
// of steps; the thread works through the steps and records each content's verdict.
#include "digest_thread.h"

#include "framework/worker_thread.h"

namespace {

// The digest needs a few hundred bytes of stack.
constexpr SIZE_T kThreadStack = 64 * 1024;

}  // namespace

CDigestThread::~CDigestThread()
{
    EndWorkerThread(m_hThread, m_lock, m_work, m_bQuit);
    delete[] m_pBuffers;
}

bool CDigestThread::Started()
{
    if (!m_bTried) {
        m_bTried = true;
        // Decided here, before the thread exists: local statics have no guard in these programs.
        HasShaExtensions();
        m_hThread = CreateThread(nullptr, kThreadStack, ThreadMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    return m_hThread != nullptr;
}

void CDigestThread::SleepForProgress()
{
    ++m_nWaiting;
    SleepConditionVariableSRW(&m_progress, &m_lock, INFINITE, 0);
    --m_nWaiting;
}

unsigned char* CDigestThread::NextBuffer()
{
    if (!m_pBuffers)
        m_pBuffers = new unsigned char[static_cast<size_t>(kBuffers) * kExtractChunkSize];
    if (Started()) {
        // The buffer is free once the one handed over kBuffers before it is hashed.
        AcquireSRWLockExclusive(&m_lock);
        while (m_nBuffersAdded - m_nBuffersHashed >= kBuffers)
            SleepForProgress();
        ReleaseSRWLockExclusive(&m_lock);
    }
    return m_pBuffers + static_cast<size_t>(m_nBuffersAdded % kBuffers) * kExtractChunkSize;
}

void CDigestThread::Push(const Step& step)
{
    while (m_nStepsAdded - m_nStepsDone >= kSteps)
        SleepForProgress();
    m_steps[m_nStepsAdded % kSteps] = step;
    ++m_nStepsAdded;
    if (m_bThreadAsleep)
        WakeConditionVariable(&m_work);
}

void CDigestThread::Add(size_t n)
{
    if (n == 0)
        return;
    if (!m_hThread) {
        m_sha.Update(m_pBuffers + static_cast<size_t>(m_nBuffersAdded % kBuffers) * kExtractChunkSize, n);
        ++m_nBuffersAdded;
        ++m_nBuffersHashed;
        return;
    }
    Step step;
    step.nBytes = n;
    AcquireSRWLockExclusive(&m_lock);
    Push(step);
    ++m_nBuffersAdded;
    ReleaseSRWLockExclusive(&m_lock);
}

uint32_t CDigestThread::End(const Sha256Digest& expected)
{
    uint32_t nTicket = m_nEnded;
    if (!m_hThread) {
        m_verdicts[nTicket % kVerdicts] = m_sha.Finish() == expected;
        m_sha.Reset();
        ++m_nEnded;
        ++m_nJudged;
        return nTicket;
    }
    Step step;
    step.expected = expected;
    AcquireSRWLockExclusive(&m_lock);
    Push(step);
    ++m_nEnded;
    ReleaseSRWLockExclusive(&m_lock);
    return nTicket;
}

bool CDigestThread::Verdict(uint32_t nTicket)
{
    AcquireSRWLockExclusive(&m_lock);
    while (m_nJudged - nTicket - 1 >= kVerdicts)  // not judged yet
        SleepForProgress();
    bool bMatches = m_verdicts[nTicket % kVerdicts];
    ReleaseSRWLockExclusive(&m_lock);
    return bMatches;
}

DWORD WINAPI CDigestThread::ThreadMain(void* pThis)
{
    static_cast<CDigestThread*>(pThis)->Run();
    return 0;
}

void CDigestThread::Run()
{
    Sha256 sha;
    AcquireSRWLockExclusive(&m_lock);
    while (!m_bQuit) {
        if (m_nStepsDone == m_nStepsAdded) {
            m_bThreadAsleep = true;
            SleepConditionVariableSRW(&m_work, &m_lock, INFINITE, 0);
            m_bThreadAsleep = false;
            continue;
        }
        // The owner writes neither this step nor its buffer until the step is done.
        const Step& step = m_steps[m_nStepsDone % kSteps];
        ReleaseSRWLockExclusive(&m_lock);
        bool bMatches = false;
        if (step.nBytes != 0) {
            sha.Update(m_pBuffers + static_cast<size_t>(m_nBuffersHashed % kBuffers) * kExtractChunkSize, step.nBytes);
        } else {
            bMatches = sha.Finish() == step.expected;
            sha.Reset();
        }
        AcquireSRWLockExclusive(&m_lock);
        if (step.nBytes != 0) {
            ++m_nBuffersHashed;
        } else {
            m_verdicts[m_nJudged % kVerdicts] = bMatches;
            ++m_nJudged;
        }
        ++m_nStepsDone;
        if (m_nWaiting != 0)
            WakeAllConditionVariable(&m_progress);
    }
    ReleaseSRWLockExclusive(&m_lock);
}
