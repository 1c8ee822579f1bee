// CDigestThread: one chunk at a time is in the thread's hands; the owner gives it the next once
// it is done, so the extractor's two buffers are enough.
#include "digest_thread.h"

namespace {

// The digest needs a few hundred bytes of stack.
constexpr SIZE_T kThreadStack = 64 * 1024;

}  // namespace

CDigestThread::~CDigestThread()
{
    if (!m_hThread)
        return;
    AcquireSRWLockExclusive(&m_lock);
    m_bQuit = true;
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
}

void CDigestThread::Begin()
{
    if (!m_bTried) {
        m_bTried = true;
        // Decided here, before the thread exists: local statics have no guard in these programs.
        HasShaExtensions();
        m_hThread = CreateThread(nullptr, kThreadStack, ThreadMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    // Nothing is in the thread's hands between a Finish and the next Begin.
    m_sha.Reset();
}

void CDigestThread::WaitIdle()
{
    while (m_pChunk)
        SleepConditionVariableSRW(&m_done, &m_lock, INFINITE, 0);
}

void CDigestThread::Add(const unsigned char* p, size_t n)
{
    if (!m_hThread) {
        m_sha.Update(p, n);
        return;
    }
    AcquireSRWLockExclusive(&m_lock);
    WaitIdle();
    m_pChunk = p;
    m_nChunk = n;
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
}

Sha256Digest CDigestThread::Finish()
{
    if (m_hThread) {
        AcquireSRWLockExclusive(&m_lock);
        WaitIdle();
        ReleaseSRWLockExclusive(&m_lock);
    }
    return m_sha.Finish();
}

DWORD WINAPI CDigestThread::ThreadMain(void* pThis)
{
    static_cast<CDigestThread*>(pThis)->Run();
    return 0;
}

void CDigestThread::Run()
{
    AcquireSRWLockExclusive(&m_lock);
    while (!m_bQuit) {
        if (!m_pChunk) {
            SleepConditionVariableSRW(&m_work, &m_lock, INFINITE, 0);
            continue;
        }
        // The owner touches neither the chunk nor the digest until it is handed back.
        ReleaseSRWLockExclusive(&m_lock);
        m_sha.Update(m_pChunk, m_nChunk);
        AcquireSRWLockExclusive(&m_lock);
        m_pChunk = nullptr;
        WakeConditionVariable(&m_done);
    }
    ReleaseSRWLockExclusive(&m_lock);
}
