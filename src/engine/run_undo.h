// CRunUndo: what an install run needs to put the machine back as it was when the run fails or is
// cancelled: the files it replaced, kept aside under private names until the run is done, and the
// files and folders it made that no log record names.
#pragma once

#include <string>
#include <utility>
#include <vector>
#include "framework/cstring.h"
#include "framework/string_set.h"

class CHeldFolders;
class CRunJournal;

class CRunUndo {
public:
    CRunUndo() = default;
    ~CRunUndo() = default;
    CRunUndo(const CRunUndo&) = delete;
    CRunUndo& operator=(const CRunUndo&) = delete;

    // Only an install run keeps what it replaces; a repair does not.
    void Enable(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // Each change is recorded in pJournal before it is made, so that a run that dies can be
    // undone; nullptr: no journal.
    void SetJournal(CRunJournal* pJournal) { m_pJournal = pJournal; }

    // Before a batch of files is written: each target that exists gets the name it is to be kept
    // under, recorded in the journal; ExpectedAside returns it. FlushExpected, once for the
    // batch, puts the batch's records on disk.
    void ExpectReplaced(const CString& strTarget);
    void FlushExpected();
    // The name chosen ahead for strTarget, or empty: a target that did not exist then.
    std::wstring ExpectedAside(const CString& strTarget) const;
    // Before a file the log does not list is written: the name an existing one is kept under,
    // recorded; a missing one is recorded as made (empty returned).
    std::wstring ExpectUnlisted(const CString& strTarget);

    // strTarget was written; the file it replaced is at aside (the system's form), empty when
    // the target was new. bReplacedOwn: the run had written the target before, so what it
    // replaced is the run's own, not to be put back.
    void Wrote(const CString& strTarget, const std::wstring& aside, bool bReplacedOwn = false);
    // strTarget, held by another program, is replaced at the next restart by the file at
    // temporary (the system's form): undone, the file goes and the target stays as it is.
    void ReplacedAtRestart(const CString& strTarget, const std::wstring& temporary);
    // A file the log does not list was made (the shared uninstaller where there was none).
    void Made(const CString& strFile);
    // Folders were made: strFolder and each one above it up to and including strOutermost.
    void MadeFolders(const CString& strFolder, const CString& strOutermost);
    // Keeps an existing file at strPath aside before something is saved over it without a
    // temporary file (a shortcut), unless the run saved it there itself; false when it exists and
    // cannot be moved.
    bool KeepAside(const CString& strPath);

    // Nothing is kept aside or made (so far).
    bool IsEmpty() const
    {
        return m_aside.empty() && m_made.empty() && m_madeFolders.empty() && m_atRestart.empty();
    }
    // The run succeeded: the files kept aside are deleted.
    void Finish();
    // The run failed: each file of strFiles (what the log lists) is deleted or, where it replaced
    // one, the replaced file is put back; the files made are deleted, then the folders made,
    // deepest first, each when empty (let go of first when pHeld holds it). Returns the items that
    // could not be put back.
    std::vector<CString> RollBack(const std::vector<std::string>& strFiles, CHeldFolders* pHeld);

private:
    // The record starts afresh.
    void Forget();

    bool m_bEnabled = false;
    CRunJournal* m_pJournal = nullptr;
    // The targets' comparable paths ExpectReplaced was given, and the names it chose for them
    // (at the same index).
    CStringSet m_expected;
    std::vector<CString> m_expectedAsides;
    // The folders ExpectReplaced listed, and the files they held then (comparable paths).
    CStringSet m_listedFolders;
    CStringSet m_present;
    struct KeptFile {
        CString strTarget;
        std::wstring aside;
    };
    // The files kept aside, and their targets' comparable paths (ComparablePath).
    std::vector<KeptFile> m_aside;
    CStringSet m_asideTargets;
    std::vector<CString> m_made;
    // The files waiting for a restart to replace their targets (the system's forms).
    std::vector<std::wstring> m_atRestart;
    // The comparable paths KeepAside was asked for: saved by the run once asked.
    CStringSet m_savedInPlace;
    std::vector<std::pair<CString, CString>> m_madeFolders;
};
