// CCommitQueue: a thread renames the files handed to it, one after another; the owner hands
// them over and collects them.
#include "commit_queue.h"

#include "framework/worker_thread.h"

namespace {

// The renaming thread's stack: a rename needs little.
constexpr SIZE_T kThreadStack = 64 * 1024;
constexpr unsigned kNoWait = ~0u;

}  // namespace

CCommitQueue::CCommitQueue(ChunkHasher* pDigests) : m_pDigests(pDigests) {}

CCommitQueue::~CCommitQueue()
{
    EndWorkerThread(m_hThread, m_lock, m_work, m_bQuit);
}

bool CCommitQueue::Start()
{
    if (!m_hThread)
        m_hThread = CreateThread(nullptr, kThreadStack, ThreadMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return m_hThread != nullptr;
}

DWORD WINAPI CCommitQueue::ThreadMain(void* pQueue)
{
    static_cast<CCommitQueue*>(pQueue)->Run();
    return 0;
}

void CCommitQueue::Run()
{
    AcquireSRWLockExclusive(&m_lock);
    while (!m_bQuit) {
        if (m_nWaitFor != kNoWait && (m_bFailed || m_nAdded - m_nRenamed <= m_nWaitFor)) {
            m_nWaitFor = kNoWait;
            WakeConditionVariable(&m_progress);
        }
        if (m_bFailed || m_nRenamed == m_nAdded) {
            m_bIdle = true;
            SleepConditionVariableSRW(&m_work, &m_lock, INFINITE, 0);
            m_bIdle = false;
            continue;
        }
        // The owner touches neither this file nor the count while the lock is free.
        PendingFile& file = *m_files[m_nRenamed % kDepth];
        ReleaseSRWLockExclusive(&m_lock);
        bool bRenamed = IsWhole(file) && file.replacement.Commit(&file.failure);
        AcquireSRWLockExclusive(&m_lock);
        if (bRenamed)
            ++m_nRenamed;
        else
            m_bFailed = true;
    }
    ReleaseSRWLockExclusive(&m_lock);
}

bool CCommitQueue::IsWhole(PendingFile& file)
{
    if (!file.deferred.bPending)
        return true;
    file.deferred.bPending = false;
    if (m_pDigests->Verdict(file.deferred.nTicket))
        return true;
    file.failure = WriteFailure();
    file.failure.bDamaged = true;
    return false;
}

void CCommitQueue::Add(std::unique_ptr<PendingFile> pFile)
{
    AcquireSRWLockExclusive(&m_lock);
    m_files[m_nAdded % kDepth] = std::move(pFile);
    ++m_nAdded;
    if (m_bIdle && m_nAdded - m_nRenamed >= kWakeAt)
        WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
}

PendingFile* CCommitQueue::Next(bool bAll)
{
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        // Files below the renamed count are the owner's alone.
        if (m_nCollected != m_nRenamed || m_bFailed)
            break;
        if (m_nAdded == m_nCollected || (!bAll && m_nAdded - m_nCollected < kDepth)) {
            ReleaseSRWLockExclusive(&m_lock);
            return nullptr;
        }
        // When full, the owner waits until half the files are renamed: it wakes once in kDepth / 2.
        if (m_bIdle)
            WakeConditionVariable(&m_work);
        m_nWaitFor = bAll ? 0 : kDepth / 2;
        SleepConditionVariableSRW(&m_progress, &m_lock, INFINITE, 0);
        m_nWaitFor = kNoWait;
    }
    ReleaseSRWLockExclusive(&m_lock);
    return m_files[m_nCollected % kDepth].get();
}

void CCommitQueue::Pop()
{
    AcquireSRWLockExclusive(&m_lock);
    m_files[m_nCollected % kDepth].reset();
    // The failed file, written again since.
    if (m_nCollected++ == m_nRenamed) {
        ++m_nRenamed;
        m_bFailed = false;
        if (m_nRenamed != m_nAdded)
            WakeConditionVariable(&m_work);
    }
    ReleaseSRWLockExclusive(&m_lock);
}

std::unique_ptr<PendingFile> CCommitQueue::TakeLast()
{
    std::unique_ptr<PendingFile> pFile;
    AcquireSRWLockExclusive(&m_lock);
    // The thread stays away: it stopped at the failed file.
    if (m_nAdded != m_nRenamed)
        pFile = std::move(m_files[--m_nAdded % kDepth]);
    m_bFailed = m_nAdded != m_nRenamed;
    ReleaseSRWLockExclusive(&m_lock);
    return pFile;
}
