// CBlockDecodeThread: the owner hands over one block's data; the thread decodes it into a buffer
// of the block's content size, which the owner takes when it comes to that block.
#include "block_decode_thread.h"

#include <new>
#include "framework/worker_thread.h"

namespace {

// The decoder needs a few hundred bytes of stack.
constexpr SIZE_T kThreadStack = 64 * 1024;

}  // namespace

CBlockDecodeThread::~CBlockDecodeThread()
{
    EndWorkerThread(m_hThread, m_lock, m_work, m_bQuit);
}

bool CBlockDecodeThread::Started()
{
    if (!m_bTried) {
        m_bTried = true;
        // On one processor a second decoder only takes turns with the first.
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        if (info.dwNumberOfProcessors > 1)
            m_hThread =
                CreateThread(nullptr, kThreadStack, ThreadMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    return m_hThread != nullptr;
}

bool CBlockDecodeThread::Post(int64_t nKey, std::unique_ptr<unsigned char[]> data, size_t nDataSize,
                              size_t nContentSize)
{
    if (m_bPosted || !Started())
        return false;
    std::unique_ptr<unsigned char[]> content(new (std::nothrow) unsigned char[nContentSize]);
    if (!content)
        return false;
    AcquireSRWLockExclusive(&m_lock);
    m_nKey = nKey;
    m_data = std::move(data);
    m_nDataSize = nDataSize;
    m_content = std::move(content);
    m_nContentSize = nContentSize;
    m_bDecoded = false;
    m_bPosted = true;
    WakeConditionVariable(&m_work);
    ReleaseSRWLockExclusive(&m_lock);
    return true;
}

bool CBlockDecodeThread::Take(int64_t nKey, std::unique_ptr<unsigned char[]>* pContent)
{
    if (!m_bPosted || nKey != m_nKey)
        return false;
    AcquireSRWLockExclusive(&m_lock);
    while (!m_bDecoded)
        SleepConditionVariableSRW(&m_done, &m_lock, INFINITE, 0);
    m_bPosted = false;
    ReleaseSRWLockExclusive(&m_lock);
    m_data.reset();
    if (!m_bGood) {
        m_content.reset();
        return false;
    }
    *pContent = std::move(m_content);
    return true;
}

DWORD WINAPI CBlockDecodeThread::ThreadMain(void* pThis)
{
    static_cast<CBlockDecodeThread*>(pThis)->Run();
    return 0;
}

void CBlockDecodeThread::Run()
{
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        while (!m_bQuit && !(m_bPosted && !m_bDecoded))
            SleepConditionVariableSRW(&m_work, &m_lock, INFINITE, 0);
        if (m_bQuit)
            break;
        // The owner leaves the block alone until it is decoded.
        ReleaseSRWLockExclusive(&m_lock);
        bool bGood = DecodeSolidBlock(m_data.get(), m_nDataSize, m_content.get(), m_nContentSize);
        AcquireSRWLockExclusive(&m_lock);
        m_bGood = bGood;
        m_bDecoded = true;
        WakeConditionVariable(&m_done);
    }
    ReleaseSRWLockExclusive(&m_lock);
}
