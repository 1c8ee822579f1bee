// CBlockDecodeThread: the solid block the install run reads, decoded ahead of it on a thread of
// its own.
#pragma once

#include <windows.h>
#include <memory>
#include "archive/solid_block_reader.h"

// The run's thread reads a block's stored bytes into a few input pieces and copies its content out
// of the window behind the decoder, which runs on while the run writes files, checks sums and
// renames them. The decoder may go as far ahead as the window reaches: it overwrites only content
// one window back, which the run has taken, and a match reaches back one dictionary at most.
// Memory: the window (the block's dictionary and kWindowSlack) and the input pieces, at any block
// size. The thread is started at the first block, and only where the machine has more than one
// processor; without it the reader decodes every block itself.
class CBlockDecodeThread : public BlockStream {
public:
    CBlockDecodeThread() = default;
    // Ends the thread.
    ~CBlockDecodeThread();
    CBlockDecodeThread(const CBlockDecodeThread&) = delete;
    CBlockDecodeThread& operator=(const CBlockDecodeThread&) = delete;

    // The owner's thread only.
    bool Begin(const unsigned char* pProps, int64_t nContentSize, int64_t nStoredSize) override;
    unsigned char* InputRoom(size_t* pnRoom) override;
    void InputMade(size_t n) override;
    int64_t Take(unsigned char* p, int64_t n) override;
    void End() override;

private:
    static DWORD WINAPI ThreadMain(void* pThis);
    void Run();
    bool Started();
    // Under the lock: whether the thread has something to decode.
    bool CanDecode() const;

    static constexpr int kInputPieces = 4;

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_work = CONDITION_VARIABLE_INIT;  // for the thread: input, or room ahead
    CONDITION_VARIABLE m_made = CONDITION_VARIABLE_INIT;  // for the owner: content, or input taken
    // The thread alone touches the window's decoder while m_bDecoding; the owner, between blocks.
    LzmaWindow m_window;
    std::unique_ptr<unsigned char[]> m_input;  // kInputPieces pieces of kExtractChunkSize
    // Under the lock.
    bool m_bActive = false;      // a block is being decoded
    bool m_bDecoding = false;    // the thread decodes a step outside the lock
    bool m_bFailed = false;      // the stream is damaged
    int64_t m_nContentSize = 0;
    int64_t m_nDecoded = 0;      // content bytes made
    int64_t m_nTaken = 0;        // content bytes the owner has taken
    size_t m_nTakenAt = 0;       // where the next of them lies in the window (the owner's)
    int64_t m_nStoredLeft = 0;   // stored bytes not handed over yet
    size_t m_pieceSizes[kInputPieces] = {};
    unsigned m_nPiecesMade = 0;  // pieces handed over, ever (for this block)
    unsigned m_nPiecesUsed = 0;  // pieces decoded whole
    size_t m_nPieceUsed = 0;     // bytes decoded of the piece m_nPiecesUsed
    bool m_bQuit = false;
    bool m_bTried = false;  // a start was tried
    HANDLE m_hThread = nullptr;
};
