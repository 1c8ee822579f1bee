// CInstaller::RecoverInterruptedRun: what a run of the product that died left, undone or
// finished before this run starts.
#include "installer.h"

#include "engine_literals.h"
#include "framework/file_system_path.h"
#include "install_log/run_journal.h"
#include "script/script_layout.h"

CString CInstaller::RunJournalPath(const CString& strDestFolder) const
{
    // A product without an id is known by where it goes.
    const CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    return JournalPathFor(GetSetupFolder(), strId.IsEmpty() ? strDestFolder : strId);
}

bool CInstaller::RecoverInterruptedRun(const CString& strJournal)
{
    const JournalRecovery recovery = ::RecoverInterruptedRun(strJournal);
    switch (recovery.state) {
    case JournalRecovery::none:
        return true;
    case JournalRecovery::busy:
        return Fail(RunFailure::other, strJournal + ": another run of this setup program is still going on");
    case JournalRecovery::rolledBack:
        for (const CString& strPath : recovery.left)
            Note("Not rolled back: " + strPath);
        Note("An interrupted run was rolled back: " + recovery.strLog);
        return true;
    case JournalRecovery::finished:
        // Every file was in place, but the product's entry still names the earlier log: this run
        // installs the same files again and takes the earlier installation's place.
        if (!recovery.bRegistered)
            DeleteFileW(FileSystemPath(recovery.strLog).c_str());
        Note("An interrupted run was finished: " + recovery.strLog);
        return true;
    }
    return true;
}
