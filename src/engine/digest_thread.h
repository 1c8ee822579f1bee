// CDigestThread: the SHA-256 of a large file's content, taken on a thread of its own while the
// install run inflates and writes the file's next chunk.
#pragma once

#include <windows.h>
#include "archive/extract_entry.h"
#include "archive/sha256.h"

// The thread is started at the first digest handed to it, so a run of small files starts none
// (the extractor hashes those itself). Only the owner's thread calls the functions.
class CDigestThread : public ChunkHasher {
public:
    CDigestThread() = default;
    // Waits for the chunk in hand and ends the thread.
    ~CDigestThread();
    CDigestThread(const CDigestThread&) = delete;
    CDigestThread& operator=(const CDigestThread&) = delete;

    void Begin() override;
    // Hashes on the calling thread when no thread could be started.
    void Add(const unsigned char* p, size_t n) override;
    Sha256Digest Finish() override;

private:
    static DWORD WINAPI ThreadMain(void* pThis);
    void Run();
    // Waits, the lock held, until the thread has no chunk in hand.
    void WaitIdle();

    Sha256 m_sha;
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_work = CONDITION_VARIABLE_INIT;  // for the thread: a chunk, or the end
    CONDITION_VARIABLE m_done = CONDITION_VARIABLE_INIT;  // for the owner: the chunk is hashed
    const unsigned char* m_pChunk = nullptr;  // the chunk in hand; nullptr: none
    size_t m_nChunk = 0;
    bool m_bQuit = false;
    bool m_bTried = false;  // a start was tried
    HANDLE m_hThread = nullptr;
};
