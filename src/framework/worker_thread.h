// The end of a worker thread that sleeps on a condition variable under a lock and leaves its loop
// once its quit flag is set: the install run's renaming and digest threads.
#pragma once

#include <windows.h>

// Sets bQuit under the lock, wakes the thread, waits until it has ended and closes its handle.
// Nothing without a thread.
inline void EndWorkerThread(HANDLE hThread, SRWLOCK& lock, CONDITION_VARIABLE& work, bool& bQuit)
{
    if (!hThread)
        return;
    AcquireSRWLockExclusive(&lock);
    bQuit = true;
    WakeConditionVariable(&work);
    ReleaseSRWLockExclusive(&lock);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
}
