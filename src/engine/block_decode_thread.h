// CBlockDecodeThread: the solid block after the one the install run reads, decoded meanwhile on a
// thread of its own.
#pragma once

#include <windows.h>
#include <memory>
#include "archive/solid_block_reader.h"

// One block at a time: while the run writes the files of one block, the next is decoded whole,
// so that two blocks are decoded at once. Memory: the next block's data and its content beside
// the current block's. The thread is started at the first block handed to it, and only where the
// machine has more than one processor; without it the reader decodes every block itself.
class CBlockDecodeThread : public BlockDecoder {
public:
    CBlockDecodeThread() = default;
    // Waits for a block in hand and ends the thread.
    ~CBlockDecodeThread();
    CBlockDecodeThread(const CBlockDecodeThread&) = delete;
    CBlockDecodeThread& operator=(const CBlockDecodeThread&) = delete;

    // The owner's thread only.
    bool Post(int64_t nKey, std::unique_ptr<unsigned char[]> data, size_t nDataSize, size_t nContentSize) override;
    bool Take(int64_t nKey, std::unique_ptr<unsigned char[]>* pContent) override;

private:
    static DWORD WINAPI ThreadMain(void* pThis);
    void Run();
    bool Started();

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_work = CONDITION_VARIABLE_INIT;  // for the thread: a block
    CONDITION_VARIABLE m_done = CONDITION_VARIABLE_INIT;  // for the owner: the block decoded
    // The block in hand: posted and not taken yet (the owner's), decoded (under the lock).
    bool m_bPosted = false;
    bool m_bDecoded = false;
    bool m_bGood = false;
    int64_t m_nKey = -1;
    std::unique_ptr<unsigned char[]> m_data;
    size_t m_nDataSize = 0;
    std::unique_ptr<unsigned char[]> m_content;
    size_t m_nContentSize = 0;
    bool m_bQuit = false;
    bool m_bTried = false;  // a start was tried
    HANDLE m_hThread = nullptr;
};
