// CBlockDecodeThread: the thread decodes a step at a time into the window, outside the lock, while
// the owner copies out of the window what was made before and fills the input pieces it has used.
#include "block_decode_thread.h"

#include <cstring>
#include <new>
#include "framework/worker_thread.h"

namespace {

// The decoder needs a few hundred bytes of stack.
constexpr SIZE_T kThreadStack = 64 * 1024;
// Room past the dictionary for content decoded and not taken yet, beside what the dictionary itself
// leaves: the reader's piece.
constexpr size_t kWindowSlack = kExtractChunkSize;
// Content made at most between two looks at the owner's side: the owner gets the first bytes of
// a block soon.
constexpr size_t kDecodeStep = 128 * 1024;

}  // namespace

CBlockDecodeThread::~CBlockDecodeThread()
{
    End();
    EndWorkerThread(m_hThread, m_lock, m_work, m_bQuit);
}

bool CBlockDecodeThread::Started()
{
    if (!m_bTried) {
        m_bTried = true;
        // On one processor a decoder of its own only takes turns with the run.
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_input.reset(new (std::nothrow) unsigned char[kInputPieces * static_cast<size_t>(kExtractChunkSize)]);
        if (info.dwNumberOfProcessors > 1 && m_input)
            m_hThread =
                CreateThread(nullptr, kThreadStack, ThreadMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!m_hThread)
            m_input.reset();
    }
    return m_hThread != nullptr;
}

bool CBlockDecodeThread::Begin(const unsigned char* pProps, int64_t nContentSize, int64_t nStoredSize)
{
    End();
    if (!Started() || !m_window.Start(pProps, nContentSize, kWindowSlack))
        return false;
    AcquireSRWLockExclusive(&m_lock);
    m_bActive = true;
    m_bFailed = false;
    m_nContentSize = nContentSize;
    m_nDecoded = m_nTaken = 0;
    m_nTakenAt = 0;
    m_nStoredLeft = nStoredSize;
    m_nPiecesMade = m_nPiecesUsed = 0;
    m_nPieceUsed = 0;
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
    return true;
}

void CBlockDecodeThread::End()
{
    if (!m_hThread)
        return;
    AcquireSRWLockExclusive(&m_lock);
    m_bActive = false;
    while (m_bDecoding)
        SleepConditionVariableSRW(&m_made, &m_lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&m_lock);
}

unsigned char* CBlockDecodeThread::InputRoom(size_t* pnRoom)
{
    AcquireSRWLockExclusive(&m_lock);
    bool bRoom = m_nStoredLeft > 0 && m_nPiecesMade - m_nPiecesUsed < kInputPieces;
    ReleaseSRWLockExclusive(&m_lock);
    if (!bRoom)
        return nullptr;
    // The piece is past those the thread reads: the owner's alone until it is handed over.
    *pnRoom = kExtractChunkSize;
    return m_input.get() + (m_nPiecesMade % kInputPieces) * static_cast<size_t>(kExtractChunkSize);
}

void CBlockDecodeThread::InputMade(size_t n)
{
    if (n == 0)
        return;
    AcquireSRWLockExclusive(&m_lock);
    m_pieceSizes[m_nPiecesMade % kInputPieces] = n;
    ++m_nPiecesMade;
    m_nStoredLeft -= static_cast<int64_t>(n);
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
}

int64_t CBlockDecodeThread::Take(unsigned char* p, int64_t n)
{
    AcquireSRWLockExclusive(&m_lock);
    while (m_nDecoded == m_nTaken && !m_bFailed &&
           !(m_nStoredLeft > 0 && m_nPiecesMade - m_nPiecesUsed < kInputPieces))
        SleepConditionVariableSRW(&m_made, &m_lock, INFINITE, 0);
    int64_t nReady = m_nDecoded - m_nTaken;
    bool bFailed = m_bFailed;
    ReleaseSRWLockExclusive(&m_lock);
    if (nReady == 0)
        return bFailed ? -1 : 0;
    if (n > nReady)
        n = nReady;
    // What was made lies between the reader and the decoder, which leaves it alone.
    size_t nFirst = m_window.Size() - m_nTakenAt;
    if (nFirst > static_cast<size_t>(n))
        nFirst = static_cast<size_t>(n);
    if (p) {
        std::memcpy(p, m_window.Bytes() + m_nTakenAt, nFirst);
        std::memcpy(p + nFirst, m_window.Bytes(), static_cast<size_t>(n) - nFirst);
    }
    m_nTakenAt = nFirst < static_cast<size_t>(n) ? static_cast<size_t>(n) - nFirst : m_nTakenAt + nFirst;
    AcquireSRWLockExclusive(&m_lock);
    m_nTaken += n;
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
    return n;
}

DWORD WINAPI CBlockDecodeThread::ThreadMain(void* pThis)
{
    static_cast<CBlockDecodeThread*>(pThis)->Run();
    return 0;
}

bool CBlockDecodeThread::CanDecode() const
{
    return m_bActive && !m_bFailed && m_nDecoded < m_nContentSize &&
           m_nDecoded - m_nTaken < static_cast<int64_t>(m_window.Size()) &&
           (m_nPiecesMade > m_nPiecesUsed || m_nStoredLeft == 0);
}

void CBlockDecodeThread::Run()
{
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        while (!m_bQuit && !CanDecode())
            SleepConditionVariableSRW(&m_work, &m_lock, INFINITE, 0);
        if (m_bQuit)
            break;
        // No further than the content, and than one window ahead of the owner.
        int64_t nMax = m_nTaken + static_cast<int64_t>(m_window.Size()) - m_nDecoded;
        if (nMax > m_nContentSize - m_nDecoded)
            nMax = m_nContentSize - m_nDecoded;
        if (nMax > static_cast<int64_t>(kDecodeStep))
            nMax = kDecodeStep;
        const unsigned char* pIn = nullptr;
        size_t nIn = 0;
        if (m_nPiecesMade > m_nPiecesUsed) {
            unsigned nPiece = m_nPiecesUsed % kInputPieces;
            pIn = m_input.get() + nPiece * static_cast<size_t>(kExtractChunkSize) + m_nPieceUsed;
            nIn = m_pieceSizes[nPiece] - m_nPieceUsed;
        }
        m_bDecoding = true;
        ReleaseSRWLockExclusive(&m_lock);
        bool bWantsInput = false;
        size_t nUsed = nIn;
        int64_t nMade = m_window.Step(pIn, &nUsed, static_cast<size_t>(nMax), &bWantsInput);
        AcquireSRWLockExclusive(&m_lock);
        m_bDecoding = false;
        if (m_bActive) {
            m_nPieceUsed += nUsed;
            if (nIn > 0 && m_nPieceUsed == m_pieceSizes[m_nPiecesUsed % kInputPieces]) {
                ++m_nPiecesUsed;
                m_nPieceUsed = 0;
            }
            // No progress: the stream is damaged, or ended before its content did.
            if (nMade < 0 || (nMade == 0 && nUsed == 0))
                m_bFailed = true;
            else
                m_nDecoded += nMade;
        }
        WakeConditionVariable(&m_made);
    }
    ReleaseSRWLockExclusive(&m_lock);
}
