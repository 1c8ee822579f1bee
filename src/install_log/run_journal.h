// The run journal: what an install run changes, written ahead of each change beside the
// installation log, so that a run that died (process killed, power lost) can be finished or
// undone by the next run of the setup program or by the uninstaller. Removed when the run ends.
//
// One line per record, UTF-8, fields separated by tabs (kJournal... in run_journal.cpp):
//   header, then "log", "earlier" (the earlier installation's log, or empty);
//   "aside <target> <kept name>": the target exists and, once replaced, is kept under that name;
//   "made <file>": a file the log does not list is about to be made;
//   "folders <folder> <outermost>": folders made, from the folder up to the outermost;
//   "committed": every file is in place, the earlier installation's items go next;
//   "registered": the product's entry names this run's log.
#pragma once

#include <string>
#include <vector>
#include <windows.h>
#include "framework/cstring.h"

// The journal of the product strProductKey (its ProductId, or its destination folder when it has
// none) in the folder of its logs.
CString JournalPathFor(const CString& strLogFolder, const CString& strProductKey);

class CRunJournal {
public:
    CRunJournal() = default;
    ~CRunJournal();
    CRunJournal(const CRunJournal&) = delete;
    CRunJournal& operator=(const CRunJournal&) = delete;

    // Creates the journal, held without write sharing until Remove: a second run of the product
    // finds it busy. False with the system's error set when it cannot be made.
    bool Create(const CString& strPath, const CString& strLog, const CString& strEarlierLog);
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    // Records appended (from any thread); on disk for a killed process at once, for a power
    // loss once Flush returns.
    void Aside(const CString& strTarget, const std::wstring& aside);
    void Made(const CString& strFile);
    void MadeFolders(const CString& strFolder, const CString& strOutermost);
    void Committed();
    void Registered();
    void Flush();
    // The run is over: the journal is closed and deleted.
    void Remove();

private:
    // One line: the kind, then each field that is not empty, after a tab.
    void Record(const char* pszKind, const CString& strFirst = CString(), const CString& strSecond = CString());

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    CString m_strPath;
    SRWLOCK m_lock = SRWLOCK_INIT;
};

// What the journal left by a run that died says and what was done with it.
struct JournalRecovery {
    enum State {
        none,        // no journal
        busy,        // its run is still alive (the journal is held)
        rolledBack,  // the run had not put every file in place: what it changed is undone
        finished,    // every file was in place: the files it kept aside are deleted
    } state = none;
    CString strLog;          // the interrupted run's log
    CString strEarlierLog;   // the earlier installation's log it replaced, or empty
    bool bRegistered = false;  // finished: the product's entry names strLog
    std::vector<CString> left;  // what could not be put back or deleted
};

// Undoes or finishes the run whose journal is strJournal, and deletes the journal. A finished
// run's earlier log goes when the run had registered its own; the caller decides about strLog
// otherwise (the next run installs again, the uninstaller removes what it lists). strSelf: the
// running uninstaller, which cannot be replaced: the one kept aside for it is deleted instead
// (the shared uninstaller in place is at least as new).
JournalRecovery RecoverInterruptedRun(const CString& strJournal, const CString& strSelf = CString());

// The journal in strLogFolder whose run wrote strLog or replaced it; empty when there is none.
CString FindJournalOfLog(const CString& strLogFolder, const CString& strLog);
