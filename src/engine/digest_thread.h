// CDigestThread: the SHA-256 of file contents, taken on a thread of its own while the install
// run inflates and writes the next chunks and files.
#pragma once

#include <windows.h>
#include "archive/extract_entry.h"
#include "archive/sha256.h"

// The chunks are made in the thread's own buffers and hashed in the order they come; the
// extractor waits only when every buffer is still to be hashed, so the digests of stored data
// (copied faster than it is hashed) catch up while compressed data is inflated. A content's
// verdict is asked for when it is needed: by the extractor at once, or by the renaming thread
// just before the file's rename. The thread is started at the first chunk handed to it.
class CDigestThread : public ChunkHasher {
public:
    CDigestThread() = default;
    // Waits for the chunks in hand and ends the thread.
    ~CDigestThread();
    CDigestThread(const CDigestThread&) = delete;
    CDigestThread& operator=(const CDigestThread&) = delete;

    // The owner's thread only.
    unsigned char* NextBuffer() override;
    void Add(size_t n) override;
    uint32_t End(const Sha256Digest& expected) override;
    // Any thread.
    bool Verdict(uint32_t nTicket) override;

    // Buffers of kExtractChunkSize bytes: the data the hashing may lag behind the writing.
    static constexpr unsigned kBuffers = 8;

private:
    // What the thread does next, in the order handed over: hash a buffer, or end a content.
    struct Step {
        size_t nBytes = 0;  // of the next buffer; 0: the end of a content
        Sha256Digest expected;
    };
    // Verdicts kept; the renaming thread asks for none older than its queue is deep.
    static constexpr unsigned kVerdicts = 256;
    static constexpr unsigned kSteps = 4 * kBuffers;

    static DWORD WINAPI ThreadMain(void* pThis);
    void Run();
    // Hands a step over, the lock held; waits while the queue of steps is full.
    void Push(const Step& step);
    bool Started();
    void SleepForProgress();

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_work = CONDITION_VARIABLE_INIT;      // for the thread: a step
    CONDITION_VARIABLE m_progress = CONDITION_VARIABLE_INIT;  // for the others: a step done
    unsigned char* m_pBuffers = nullptr;  // kBuffers of them, one allocation
    Step m_steps[kSteps];
    // Counts that only grow, each up to the one before: steps handed over and done; buffers
    // handed over and hashed; contents ended and judged.
    unsigned m_nStepsAdded = 0;
    unsigned m_nStepsDone = 0;
    unsigned m_nBuffersAdded = 0;
    unsigned m_nBuffersHashed = 0;
    uint32_t m_nEnded = 0;
    uint32_t m_nJudged = 0;
    bool m_verdicts[kVerdicts] = {};
    unsigned m_nWaiting = 0;  // threads asleep on m_progress
    bool m_bThreadAsleep = false;
    bool m_bQuit = false;
    bool m_bTried = false;  // a start was tried
    HANDLE m_hThread = nullptr;
    // The digest taken on the calling thread when no thread could be started.
    Sha256 m_sha;
};
