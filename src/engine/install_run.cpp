// CInstaller::Install: the installation from the setup program's own file, start to end.
#include "installer.h"

#include <string>

#include "block_decode_thread.h"
#include "commit_queue.h"
#include "digest_thread.h"
#include "engine_literals.h"
#include "folder_creator.h"
#include "framework/replace_file.h"
#include "install_log/run_journal.h"
#include "framework/system_error_text.h"
#include "run_program.h"
#include "work_folder.h"
#include "framework/file_system_path.h"
#include "framework/message_box.h"
#include "framework/wait_cursor.h"
#include "framework/wide_text.h"
#include "res/resource.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "ui/install_progress_dlg.h"

bool CInstaller::ReadRunScript(const CString& strArchive, ArchiveTrailer* pTrailer)
{
    Note("Setup program: " + strArchive);
    if (!m_setup.Open(strArchive, pTrailer)) {
        if (FailedOnFile(m_setup.File()))
            return false;
        return Fail(RunFailure::damagedSetup, strArchive + ": the setup program cannot be read or is damaged");
    }
    // Read once into memory: nothing of the script is ever read back from the disk. The script
    // the load parsed goes first: one of many entries is held once at a time.
    m_script = IniText();
    std::string strScript;
    ReadArchiveEntry(m_setup.Entries(), pTrailer->nScriptOffset, kMaxScriptSize, &strScript);
    if (FailedOnFile(m_setup.File()))
        return false;
    SetScript(std::move(strScript));
    return true;
}

bool CInstaller::OpenRunData(const ArchiveTrailer& trailer, CWorkFolder& workFolder, CFile& assembled,
                             ArchiveView* pDataArchive)
{
    // The data is read where it lies when it is the only part and stored; anything else is
    // assembled in the work folder first. An assembled archive is held from creation to deletion
    // without write sharing, and the system deletes it when the handle closes, whatever ends the run.
    if (m_setup.DataInPlace(trailer, pDataArchive))
        return true;
    if (FailedOnFile(m_setup.File()))
        return false;
    if (!workFolder.Create(GetWorkFolderParent(m_bElevated)) ||
        !assembled.Open(workFolder.GetPath() + kDataArchiveFileName,
                        CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::osDeleteOnClose))
        return Fail(RunFailure::other, GetWorkFolderParent(m_bElevated) + ": no work folder can be made there: " +
                                           SystemErrorText(GetLastError()));
    CString strAssembling;
    strAssembling.Format("Assembling the data from %d parts", static_cast<int>(trailer.nSpannedParts));
    Note(strAssembling);
    if (!m_setup.ExtractSpanned(trailer, m_script, assembled))
        return false;
    *pDataArchive = WholeArchive(assembled);
    return true;
}

bool CInstaller::Install(const CString& strArchive, CString strDestFolder)
{
    CWaitCursor wait;
    // Declared first so that it goes last, after every file in it is closed.
    CWorkFolder workFolder;
    m_report.StartRun();
    m_strSetupProgram = FullPathName(strArchive);

    ArchiveTrailer trailer;
    if (!ReadRunScript(strArchive, &trailer))
        return false;
    // Before a window opens, a volume is asked for or anything is written.
    strDestFolder = TakeDestination(strDestFolder);
    if (!CheckScope())
        return false;

    // A silent run never creates the window; the dialog's calls then change nothing.
    CInstallProgressDlg progress(0);
    if (!m_report.IsSilent())
        progress.Create(nullptr);
    progress.SetRange(0, GetEntryCount() + 2);
    progress.SetStatus(IDS_STATUS_PREPARING);
    progress.StepIt();
    progress.SetStatus(IDS_STATUS_COPYING);
    progress.StepIt();

    // The data archive first: its volumes are asked for, and the space its files need is
    // known, before anything is written where the product goes.
    ArchiveView dataArchive;
    CFile assembled;
    if (!OpenRunData(trailer, workFolder, assembled, &dataArchive))
        return false;

    Note("Destination folder: " + strDestFolder);
    if (!CheckFreeSpace(dataArchive))
        return false;

    // A run of the product that died is undone or finished first: the earlier installation is
    // then whole again, or this run's files are all there.
    const CString strJournal = RunJournalPath(strDestFolder);
    if (!RecoverInterruptedRun(strJournal))
        return false;
    // The earlier installation of the product is read before anything changes: this run
    // replaces it, and its log gets a name of its own.
    EarlierInstall earlier;
    bool bUpdate = FindInstalledProduct(&earlier);
    if (bUpdate)
        Note("Updating the installation of " + earlier.log.GetPath());
    // Files held by other programs are looked for once a target refuses to be replaced
    // (AskRetryWrite), not before: a look at every existing target costs an update of many files
    // more than its own writes, and a run that must stop for them is rolled back to nothing.
    m_bReplaceHeldAtRestart = false;
    m_bRestartNeeded = false;
    m_bLookForHeldOnFailure = true;
    m_strHeldWrittenAgain.Empty();
    CRestartClosedApplications restartClosed(m_restartManager);
    // A per-user run keeps its log and its uninstaller in the user's setup folder.
    CFolderCreator folders;
    const CString strSetupFolder = GetSetupFolder();
    folders.CreateFolder(strSetupFolder);
    AssignLogFile();
    Note("Installation log: " + m_strLogPath);
    // Each change is journalled before it is made, until the run is over; the journal is held
    // open meanwhile, so that another run of the product leaves it alone.
    CRunJournal journal;
    if (!journal.Create(strJournal, m_strLogPath, bUpdate ? earlier.log.GetPath() : CString()))
        return Fail(RunFailure::other, strJournal + ": the run's journal cannot be made: " + SystemErrorText(GetLastError()));
    struct RunJournal {
        CInstaller& installer;
        CRunJournal& journal;
        ~RunJournal()
        {
            installer.m_undo.SetJournal(nullptr);
            journal.Remove();
        }
    } runJournal{*this, journal};
    m_undo.SetJournal(&journal);
    // An elevated run writes only into folders it holds: none a user could make a link meanwhile.
    CHeldFolders heldFolders;
    heldFolders.SetProtection(ScriptBool(kSectionMain, kKeyProtectFolders, false));
    struct RunFolders {
        CInstaller& installer;
        ~RunFolders() { installer.m_pHeldFolders = nullptr; }
    } runFolders{*this};
    // From here on the run changes the machine: a failure puts back what it changed. Made before
    // the queue, digests and records ahead, it goes after them: every file is in place or gone;
    // made after the held folders, it goes before them: what it deletes lies in folders still held.
    m_undo.Enable(true);
    m_bRolledBack = false;
    struct RollBackOnFailure {
        CInstaller& installer;
        bool bDone = false;
        ~RollBackOnFailure()
        {
            if (!bDone)
                installer.RollBack();
        }
    } rollBack{*this};
    if (m_bElevated) {
        m_pHeldFolders = &heldFolders;
        if (!MakeFolder(strDestFolder))
            return false;
    }
    const CString strOutermost = strDestFolder.Left(folders.CreateFolder(strDestFolder));
    m_undo.MadeFolders(strDestFolder, strOutermost);
    if (!folders.FolderExists(strDestFolder)) {
        DWORD dwError = GetLastError();
        if (!m_report.IsSilent())
            AfxMessageBox(IDS_CANNOT_CREATE_FOLDER, MB_OK);
        return Fail(RunFailure::folderNotMade, strDestFolder + ": the folder cannot be made: " + SystemErrorText(dwError));
    }
    RecordInstalledItem(kLogKindFolder, strDestFolder);
    // The user's Programs folder, made by a first per-user installation, goes with it when empty:
    // the profile is left as it was. Recorded after the destination, which the uninstaller names.
    if (GetScope() == InstallScope::user && !strOutermost.IsEmpty())
        RecordInstalledItem(kLogKindFolder, strOutermost);

    CString strUninstaller = strSetupFolder + kUninstallFileName;
    if (!PlaceUninstaller(m_setup.Entries(), trailer.nUninstallOffset, strUninstaller))
        return false;
    CreateUninstallShortcut(strUninstaller);

    progress.SetStatus(IDS_STATUS_INSTALLING);
    m_installedFiles.clear();
    m_installedSizes.Clear();
    m_strFailedSection.Empty();
    // The digests are taken on a thread of their own while the next chunks are made, and compared
    // before each file's rename.
    CDigestThread digests;
    struct RunHasher {
        EntryExtractor& extractor;
        ~RunHasher() { extractor.SetChunkHasher(nullptr); }
    } runHasher{m_extractor};
    m_extractor.SetChunkHasher(&digests);
    // The solid block being read is decoded ahead of the run on a thread of its own.
    CBlockDecodeThread blocks;
    struct RunBlocks {
        EntryExtractor& extractor;
        ~RunBlocks() { extractor.SetBlockStream(nullptr); }
    } runBlocks{m_extractor};
    m_extractor.SetBlockStream(&blocks);
    // The renames of the files wait in a queue, done by a thread of its own while file entries
    // follow one another; nothing waits in it once the loop below is done.
    CCommitQueue commits(&digests);
    struct RunQueue {
        CInstaller& installer;
        ~RunQueue() { installer.m_pCommits = nullptr; }
    } runQueue{*this};
    m_pCommits = &commits;
    // Whichever way the loop ends, the log keeps only records of entries it came to.
    int nEntry = 0;
    struct RecordsAhead {
        CInstaller& installer;
        const int& nLastAttempted;
        ~RecordsAhead() { installer.TakeBackRecordsAhead(nLastAttempted); }
    } recordsAhead{*this, nEntry};
    int nRecordedUntil = 1;
    int nCount = GetEntryCount();
    for (nEntry = 1; nEntry <= nCount; ++nEntry) {
        if (nEntry >= nRecordedUntil)
            nRecordedUntil = WriteFileRecordsAhead(nEntry);
        progress.StepIt();
        if (!InstallEntry(GetEntrySection(nEntry), dataArchive))
            break;
    }
    // A failed entry is told once the files before it are in place, after their own failure if
    // one of them failed; a file error was told as it happened.
    if (!CollectRenamed(true) || nEntry <= nCount) {
        CString strSection = GetEntrySection(nEntry);
        // A file before this entry ended the run, which never reached the entry.
        if (!m_strFailedSection.IsEmpty()) {
            strSection = m_strFailedSection;
            --nEntry;
        }
        return GetFileError().IsEmpty() ? Fail(RunFailure::other, strSection + ": the entry failed") : false;
    }

    // Every file is in place: what the earlier installation has and this one has not goes, and
    // the product's entry names this run's log instead of the earlier one.
    journal.Committed();
    if (bUpdate)
        RemoveEarlierItems(earlier.log);
    RegisterProduct(strUninstaller, strDestFolder);
    journal.Registered();
    if (bUpdate)
        RemoveEarlierLog(earlier.log);
    rollBack.bDone = true;
    m_undo.Finish();
    m_undo.Enable(false);
    journal.Remove();

    progress.DestroyWindow();
    Note(m_bRestartNeeded ? "Installation finished; a restart is needed: files in use are replaced then"
                          : "Installation finished");
    if (!m_report.IsSilent())
        AfxMessageBox(m_bRestartNeeded ? IDS_RESTART_NEEDED : IDS_INSTALL_FINISHED, MB_ICONINFORMATION);

    // An unattended installation starts nothing: whoever runs it decides what comes next; nor
    // does one whose files are replaced only at the restart.
    CString strProgram = ScriptString(kSectionMain, kKeyRunProgram, "");
    if (!strProgram.IsEmpty() && !m_report.IsSilent() && m_bStartsProgram && !m_bRestartNeeded) {
        CString strInstalledPath;
        bool bInstalled = FindInstalledFile(strProgram, &strInstalledPath);
        StartProgram(bInstalled ? strInstalledPath : strProgram, bInstalled,
                     ScriptString(kSectionMain, kKeyRunArguments, ""));
    }
    return true;
}
