// CCommitQueue: the renames of written files, in the order the files were written, on a thread of
// their own.
#pragma once

#include <memory>
#include <windows.h>
#include "framework/replace_file.h"
#include "archive/extract_entry.h"

// A file entry written in full under its temporary name and waiting for its rename, with what
// it takes to write it again.
struct PendingFile {
    CReplacement replacement;
    CString strSection;
    CString strDest;
    // The outermost folder its entry made, if it made one.
    CString strMadeFolder;
    ArchiveView archive;
    int32_t nOffset = 0;
    // In a data archive of solid blocks: where in them its content lies (bSolid).
    bool bSolid = false;
    SolidSpan solid;
    ContentCheck check;
    DeferredDigest deferred;  // its digest, when it is still to be compared
    bool bRecorded = false;   // its record is in the log
    bool bReplacesOwn = false;  // the run wrote its target before: what it replaces is the run's own
    WriteFailure failure;     // why its rename failed, or that its content is damaged
};

// The rename and the close of a file each wait for the system's answer; renamed here, they
// overlap the writing of the next files. Files are renamed strictly in the order they come, and
// none after one whose rename failed until the owner has dealt with it. A file whose digest is
// still to be compared is renamed only once pDigests has found it whole; a damaged one fails as a
// rename does. Only the owner's thread calls the functions below.
class CCommitQueue {
public:
    explicit CCommitQueue(ChunkHasher* pDigests = nullptr);
    // Ends the thread; files still waiting are discarded (their temporary files deleted).
    ~CCommitQueue();
    CCommitQueue(const CCommitQueue&) = delete;
    CCommitQueue& operator=(const CCommitQueue&) = delete;

    // Starts the renaming thread unless it runs; false when it cannot be started.
    bool Start();
    // Hands over a written file. There must be room: Next returns nullptr only when there is.
    void Add(std::unique_ptr<PendingFile> pFile);
    // The oldest file handed over, once it is renamed or its rename failed (then nothing after it
    // is renamed until it is popped or taken back); nullptr when there is none and, unless bAll,
    // there is room for one more. Waits for either.
    PendingFile* Next(bool bAll);
    // Drops the file Next returned; after a failure, the files after it go on.
    void Pop();
    // After a failure: takes back the newest file still waiting (the failed one last); nullptr
    // when none is left.
    std::unique_ptr<PendingFile> TakeLast();

    // The number of waiting files that wakes the renaming thread: few wake-ups, since each costs
    // about what a rename does.
    static constexpr unsigned kWakeAt = 8;

private:
    static DWORD WINAPI ThreadMain(void* pQueue);
    void Run();
    // Compares the file's digest if that is still to be done; false, its failure set, when the
    // content is damaged.
    bool IsWhole(PendingFile& file);

    // Room for this many written files (temporary files open at once).
    static constexpr unsigned kDepth = 64;

    std::unique_ptr<PendingFile> m_files[kDepth];
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_work = CONDITION_VARIABLE_INIT;      // for the renaming thread
    CONDITION_VARIABLE m_progress = CONDITION_VARIABLE_INIT;  // for the owner
    // Counts of files ever handed over, renamed, and collected; each counts up to the one before.
    unsigned m_nAdded = 0;
    unsigned m_nRenamed = 0;
    unsigned m_nCollected = 0;
    // The owner waits until no more than this many files wait; ~0u: it does not wait.
    unsigned m_nWaitFor = ~0u;
    bool m_bFailed = false;
    bool m_bIdle = false;
    bool m_bQuit = false;
    ChunkHasher* m_pDigests;
    HANDLE m_hThread = nullptr;
};
