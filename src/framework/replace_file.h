// Writing a file under a temporary name beside its target and renaming it over the target once
// it is complete and checked, so that no target is ever left half-written.
#pragma once

#include <string>
#include <vector>
#include <windows.h>
#include "cstring.h"
#include "file.h"

// Why a file could not be written: the system's error, or content that failed its check.
struct WriteFailure {
    DWORD dwError = 0;
    bool bDamaged = false;
};

// Fills a temporary file with its content; false for content that fails its check.
typedef bool (*FillFile)(CFile& file, void* pContext);

// One file on its way to its target: a new file with an unpredictable name in the target's
// folder (never an existing file or link), written, then renamed over the target. Until the
// rename, the temporary file goes with the object, also when the program ends on a fatal error.
class CReplacement {
public:
    CReplacement();
    ~CReplacement();
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;

    // Before Write: a target that exists is not replaced but renamed to a private name beside it
    // (KeptAside), so that it can be put back should the run be undone. New targets cost nothing more.
    void KeepReplacedAside() { m_bKeepAside = true; }
    // As KeepReplacedAside, under a name chosen (and recorded) ahead (KeptAsideName).
    void KeepReplacedAsideAs(const std::wstring& asideName)
    {
        m_bKeepAside = true;
        m_asideName = asideName;
    }
    // After Commit: the system's form of the name the replaced target was kept under; empty when the
    // target was new or nothing was kept aside.
    const std::wstring& KeptAside() const { return m_aside; }
    // Before Commit: a target another program holds (IsFileInUse) is replaced at the system's next
    // restart instead, the written file staying under its temporary name until then (this takes
    // an elevated process: the system keeps the request in HKLM).
    void ReplaceAtRestartWhenHeld() { m_bAtRestartWhenHeld = true; }
    // After Commit: the target is replaced at the next restart, from TemporaryPath.
    bool IsReplacedAtRestart() const { return m_bAtRestart; }
    const std::wstring& TemporaryPath() const { return m_temporary; }

    // Creates the temporary file and lets pfnFill fill it. False with *pFailure filled when
    // anything fails: the temporary file is gone then. When pfnFill fails without an error of
    // the temporary file, the content is taken as damaged; errors of its source are for the
    // caller to find in that source.
    bool Write(const CString& strTarget, FillFile pfnFill, void* pContext, WriteFailure* pFailure);
    // The written file, between Write and Commit: open for reading too, so that its content is
    // checked through the handle that holds it rather than by a name another program could take.
    CFile& GetWrittenFile() { return m_file; }
    // Renames the written file over its target and closes it. False with the system's error in
    // pFailure->dwError when it refuses: the temporary file is gone then, and an existing target
    // is untouched.
    // It allocates nothing, so that it may run on another thread than the one that wrote.
    bool Commit(WriteFailure* pFailure);
    bool IsRenamed() const { return m_bRenamed; }
    // Closes the temporary file and deletes it unless it was renamed.
    void Discard();

private:
    static void DiscardAll(void*);
    bool MoveTargetAside();
    void PutTargetBack();

    CFile m_file;
    std::wstring m_temporary;  // the system's forms of the two names
    std::wstring m_target;
    // With KeepReplacedAside: the private name made in Write, and once the target was renamed to it,
    // the same name in m_aside (swapped: Commit allocates nothing).
    std::wstring m_asideName;
    std::wstring m_aside;
    bool m_bKeepAside = false;
    bool m_bAtRestartWhenHeld = false;
    bool m_bAtRestart = false;
    // The rename's request, naming the target; empty when the target is no drive-letter path.
    std::vector<char> m_renameInfo;
    bool m_bRenamed = false;
    // Every object with a temporary file, for a fatal end.
    CReplacement* m_pPrevious = nullptr;
    CReplacement* m_pNext = nullptr;
};

// The private name beside strPath under which a replaced file is kept until its run is done (the
// system's form).
std::wstring KeptAsideName(const CString& strPath);
// The same name as a path (a journal records it before the file is kept there).
CString KeptAsidePath(const CString& strPath);

// Writes strTarget as above, at once: Write, then Commit. With pKeptAside, a replaced target is
// kept aside and *pKeptAside names it (empty for a new target); asideName, when not empty, is the
// name to keep it under. With pAtRestart, a held target is replaced at the next restart, and
// *pAtRestart names the file that replaces it then (else empty).
bool ReplaceFile(const CString& strTarget, FillFile pfnFill, void* pContext, WriteFailure* pFailure,
                 std::wstring* pKeptAside = nullptr, const std::wstring& asideName = std::wstring(),
                 std::wstring* pAtRestart = nullptr);
