// CInstaller: the installation engine. One object serves one setup program: the load of its
// script, then the install run, both from the file the object holds.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "archive/archive_format.h"
#include "archive/extract_entry.h"
#include "framework/cstring.h"
#include "framework/file.h"
#include "framework/restart_manager.h"
#include "framework/string_set.h"
#include "commit_queue.h"
#include "earlier_install.h"
#include "held_folders.h"
#include "install_scope.h"
#include "installed_sizes.h"
#include "install_log/log_recorder.h"
#include "run_log.h"
#include "run_report.h"
#include "run_undo.h"
#include "script/ini_text.h"
#include "setup_archive.h"

class CWorkFolder;

// What the main dialog shows: filled by LoadScript.
struct SetupSummary {
    CString strTitle;
    CString strIntro;
    CString strTargetFolder;
    // The script lets the user choose the destination folder (ChooseFolder=1).
    bool bChooseFolder = false;
    // The product (ProductId=) is installed already: the run updates that installation.
    bool bUpdate = false;
    // The installed version, as its entry names it, and the script's (Version=); either may be empty.
    CString strInstalledVersion;
    CString strVersion;
    // For whom the script lets the product be installed (InstallFor=), and where it is installed
    // already: the key in HKLM, in HKCU or in neither.
    AllowedScopes allowedScopes = AllowedScopes::machineOnly;
    InstalledScope installedScope = InstalledScope::none;
};

class CInstaller {
public:
    CInstaller();
    virtual ~CInstaller();
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;

    // Script loading. The setup program's file is held from here for the object's life, and
    // the install run reads the held file (setup_archive.h).
    bool LoadScript(const CString& strArchive, SetupSummary* pSummary);
    // Parses the setup script once; every later lookup is answered from memory. A script with a
    // byte order mark is read as Unicode, one without in the ANSI code page.
    void SetScript(std::string strText);
    // Entries= of the script; 0 for a count above kMaxEntryCount (script_layout.h), which no
    // script can hold: LoadScript refuses such a script as damaged.
    int GetEntryCount();
    CString GetEntrySection(int nEntry);

    // The install run. A non-empty strDestFolder replaces the script's destination folder.
    // False when the run failed or was given up; GetFailure tells why.
    bool Install(const CString& strArchive, CString strDestFolder);
    // The repair of an installation of this product (repair_run.cpp): of the files and shortcuts
    // in strPaths (as the installed log lists them, ComparablePath form) those the setup program
    // installs are written again, every other file is left as it is, and the log stays as it is.
    // False when the run failed or was given up; GetFailure tells why.
    bool Repair(const CString& strArchive, const EarlierInstall& installed,
                const CStringSet& strPaths);
    // The installed product's folder (its entry's InstallLocation) in place of the script's, for
    // every entry inside it, as /D= had it at the install.
    void UseInstalledFolder(const EarlierInstall& installed);
    // The comparable paths (ComparablePath) the script's delete entries name: files the
    // installation is meant not to have, though its log may list them.
    CStringSet PathsDeletedByScript();
    RunFailure GetFailure() const { return m_report.GetFailure(); }
    // The run failed after it had changed something, and put back what it had changed (what
    // could not be put back is in the run log).
    bool WasRolledBack() const { return m_bRolledBack; }
    // What ended the load or the run when a file failed to be read or written (the file and the
    // system's reason, a sentence for the user); empty when nothing did. The caller tells it.
    const CString& GetFileError() const { return m_report.GetFileError(); }

    // An unattended run (run_report.h).
    void SetSilent(bool bSilent) { m_report.SetSilent(bSilent); }
    // /CLOSEAPPLICATIONS: a silent run closes the applications that hold files it replaces.
    void SetCloseApplications(bool bClose) { m_bCloseApplications = bClose; }
    // The run installed, but files that were in use are replaced at the next restart.
    bool IsRestartNeeded() const { return m_bRestartNeeded; }
    // The setup program's file must be the running program's (setup_archive.h).
    void SetArchiveIsRunningImage(bool bRunningImage) { m_setup.SetRunningImage(bRunningImage); }
    // Whether the run acts as an elevated process does: the product registered, and its earlier
    // installation looked for, below HKLM instead of HKCU, and the work folder made in the
    // system's temporary folder. The process token's elevation, unless set otherwise.
    void SetElevated(bool bElevated) { m_bElevated = bElevated; }
    // For whom the run installs (install_scope.h), which decides where the destination defaults
    // to, where the log and the uninstaller go (the Windows folder, or the user's setup folder),
    // the root the product is registered in, and whether shortcuts into the user folders go to
    // the all-users ones. Unset: the root as the elevation says, everything else as for all users
    // but with the user folders of the running account.
    void SetScope(InstallScope scope)
    {
        m_scope = scope;
        m_bScopeSet = true;
    }
    InstallScope GetScope() const;
    // Where the run keeps the installation log and the uninstaller: the Windows folder, or for a
    // per-user run the user's setup folder (script/folders.h).
    CString GetSetupFolder() const;
    // Whether the run starts the script's program (Run=) at the end; a setup program that started
    // itself elevated for the installation starts it from its own first process instead, with
    // the user's own rights. True unless set otherwise.
    void SetStartsProgram(bool bStarts) { m_bStartsProgram = bStarts; }
    // The destination folder a run of this scope takes when none is given: the script's, or for a
    // per-user run the same sub-path below the user's own Programs folder (%LOCALAPPDATA%) in
    // place of Program Files. Call after LoadScript.
    CString DefaultDestination(InstallScope scope);
    // Where the script's product is registered already (its key, whatever it names).
    InstalledScope FindInstalledScope() const;
    // Starts the program Run= names as an install run into strDestFolder (empty: the default
    // destination) would have started it: the installed file's path, or a program outside the
    // run. False when nothing was started. Call after LoadScript.
    bool StartProgramAfterRun(const CString& strDestFolder);
    // Where the run tells its steps, files and failures; NULL (the default): nowhere. Not owned.
    void SetRunLog(CRunLog* pRunLog) { m_report.SetRunLog(pRunLog); }
    // One line in the run log, if there is one.
    void Note(const CString& strLine) { m_report.Note(strLine); }

    // Entries; file entries are read from the data archive.
    bool InstallEntry(const CString& strSection, const ArchiveView& dataArchive);
    bool InstallFileEntry(const CString& strSection, const ArchiveView& dataArchive);
    bool InstallShortcutEntry(const CString& strSection);
    void CreateUninstallShortcut(const CString& strUninstallProgram);
    // Where the uninstall shortcut goes, and (in *pstrFolder) its folder.
    CString UninstallShortcutPath(CString* pstrFolder);

    // The product's entry in the system's list of installed programs, when the script names a
    // ProductId: written below HKLM when the run is elevated, else below HKCU, and recorded
    // in the log. True when there is nothing to register or everything was written; a failure is
    // noted in the run log and does not fail the run.
    bool RegisterProduct(const CString& strUninstaller, const CString& strDestFolder);
    // The earlier installation of the script's product that this run replaces, looked for where
    // the run registers the product; false when there is none.
    bool FindInstalledProduct(EarlierInstall* pEarlier) const;
    // Called once the new files are in place: deletes the files and shortcuts the earlier log
    // lists and this run did not install, then the folders it accounts for that are empty by
    // then, deepest first, through the removal sequence the uninstaller runs too
    // (install_log/listed_removal.h: never through a link, never a shared folder). What stays is
    // recorded in this run's log, so the earlier log can go.
    void RemoveEarlierItems(const CInstallLog& earlier);
    // Deletes the earlier log unless it is this run's own.
    void RemoveEarlierLog(const CInstallLog& earlier);
    // Counts an installed file's size in the product's estimated size.
    void RecordInstalledSize(const CString& strPath, uint64_t nSize);
    // Whether the run has installed a file at strPath already (its size is recorded).
    bool WrittenThisRun(const CString& strPath) const;
    // Notes that the file entry of strSection, named strName (File=), is installed.
    void NoteInstalledFile(const CString& strSection, const CString& strName);
    // The path of the latest installed file entry named exactly strName; false when there is none.
    bool FindInstalledFile(const CString& strName, CString* pstrPath);

    // Installation log. A record is on disk when RecordInstalledItem returns, or earlier: the
    // install run writes the records of the coming file entries ahead of their files, in batches
    // that grow with the log (WriteFileRecordsAhead returns the first entry after the batch),
    // and takes back those of entries it never came to (TakeBackRecordsAhead).
    CString AssignLogFile();
    void RecordInstalledItem(int nKind, const CString& strItem, const CString& strDigest = CString());
    int WriteFileRecordsAhead(int nEntry);
    void TakeBackRecordsAhead(int nLastAttempted);

    // Folders.
    CString ResolvePath(int nFolderCode, const CString& strSubPath);

    // Archive extraction. ExtractEntry writes entry nOffset of the archive to strDest under a
    // temporary name beside it and renames it over strDest once complete and sound; a file that
    // cannot be written, or whose entry is damaged, is told with the system's reason and the
    // choice of Retry and Cancel (false: strDest stays as it was); *pnSize, when given, receives
    // the size of the file written.
    // With pSpan, the content is that span of the solid blocks from the block at nOffset.
    // bReplacesOwn: the run wrote strDest before (see CRunUndo::Wrote).
    bool ExtractEntry(const ArchiveView& archive, const CString& strDest, int32_t nOffset,
                      const ContentCheck* pCheck = nullptr, uint64_t* pnSize = nullptr,
                      const SolidSpan* pSpan = nullptr, bool bReplacesOwn = false);
    // Writes the uninstaller (entry nOffset of the archive) to strUninstaller as ExtractEntry
    // does, unless the file there has a newer version (VS_FIXEDFILEINFO's file version; a file
    // without one counts as older): the products installed before share it. Either way the run
    // goes on with strUninstaller; false when the file cannot be written and the user cancels.
    bool PlaceUninstaller(const ArchiveView& archive, int32_t nOffset, const CString& strUninstaller);
    // Writes a file entry's file as ExtractEntry does. During an install run its rename waits in
    // the run's queue (which must have room, see CollectRenamed), and a file that cannot be
    // written is told once the files before it are in place. *pnSize receives its size.
    bool WriteFileEntry(std::unique_ptr<PendingFile> pFile, uint64_t* pnSize);
    // Notes the files of the run's queue that are in place and waits, with bAll for them all,
    // else until there is room for one more.
    // A file whose rename failed is told as ExtractEntry tells it and written again on Retry; on
    // Cancel it and the files after it are discarded, their records taken back, and the result
    // is false. True without a queue.
    bool CollectRenamed(bool bAll);
    // The file, the reason, and Retry or Cancel; true for Retry. A target another program holds
    // is first the look for files in use (CheckFilesInUse), once in an install.
    bool AskRetryWrite(const CString& strDest, const WriteFailure& failure);
    // The folder, why it is refused, and Retry or Cancel; true for Retry. Cancel fails the run
    // with RunFailure::folderNotMade.
    bool AskRetryFolder(const FolderRefusal& refusal);

    // The targets of the file entries that another program holds (files_in_use.cpp), looked at
    // before a repair changes anything and when an install's first target refuses its write.
    // None: true at once. Else the applications holding them are named (or the files, where the
    // system names none) with Close, Retry and Cancel; a silent run closes them with
    // /CLOSEAPPLICATIONS and fails without. Cancel fails the run with RunFailure::filesInUse. A
    // file still held after Close is replaced at the next restart in an elevated run; otherwise
    // its write fails as any other, with Retry and Cancel. pOnly: only these targets
    // (ComparablePath), those a repair writes.
    bool CheckFilesInUse(const CStringSet* pOnly = nullptr);
    // The targets of the file entries (of pOnly, unless null) that another program holds now.
    std::vector<CString> HeldTargets(const CStringSet* pOnly = nullptr);
    // The target strDest is replaced at the next restart by the file at temporary (the system's
    // form): noted, and the run ends needing a restart.
    void ReplacedAtRestart(const CString& strDest, const std::wstring& temporary);

    // Compares the free space of each destination drive with what the file entries will write
    // there; too little is told (drive, needed, free) with Retry and Cancel. False on Cancel.
    bool CheckFreeSpace(const ArchiveView& dataArchive);

protected:
    // The start of a run: the setup program opened, its script read (false: told and failed).
    bool ReadRunScript(const CString& strArchive, ArchiveTrailer* pTrailer);
    // After a failed install run that changed something: the files and shortcuts it wrote deleted
    // or put back as they were, the folders it made removed, its log deleted.
    void RollBack();
    // The journal of this product's runs, in the folder of its logs.
    CString RunJournalPath(const CString& strDestFolder) const;
    // Undoes or finishes a run of the product that died (its journal strJournal); false when one
    // is still going on.
    bool RecoverInterruptedRun(const CString& strJournal);
    // The data archive where the run reads its files: in place, or assembled from its volumes in
    // the work folder (in assembled, deleted when it closes).
    bool OpenRunData(const ArchiveTrailer& trailer, CWorkFolder& workFolder, CFile& assembled,
                     ArchiveView* pDataArchive);
    // The script's value (at most 511 characters, as a 512-byte profile read gives it), or strDefault.
    CString ScriptString(const CString& strSection, const char* pszKey, const CString& strDefault) const;
    // Sets the destination folder of the run (strDestFolder, else the default of its scope) and,
    // when it is not the script's, the folder that entries inside the script's move to; returns it.
    CString TakeDestination(CString strDestFolder);
    // A per-user run refuses, before it writes anything, a script whose destination or entries
    // name a folder of the whole machine (install_scope.h), and a product installed for the other
    // scope; the refusal names the entry or the installation that is there. True when neither.
    bool CheckScope();
    // The folder an entry works in, from its folder code and sub-path, moved into the chosen
    // destination when it lies in the script's; false when the folder code is missing or -1,
    // which fails the entry.
    bool ReadEntryFolder(const CString& strSection, CString& strFolder);
    // Makes the folder exist, once per object and folder: later calls for it cost nothing.
    // *pstrMade, when given, receives the outermost folder it created (empty for none). In an
    // elevated install run the folder and every folder on its way are held for the run
    // (held_folders.h): one that is a link or cannot be made is told with Retry and Cancel, and
    // Cancel fails the run (RunFailure::folderNotMade) and returns false.
    bool MakeFolder(const CString& strFolder, CString* pstrMade = nullptr);
    // MakeFolder's one attempt, without a question: false with *pRefusal filled when a held
    // folder is refused. Outside an elevated install run the folder is made as far as it can be.
    bool TryMakeFolder(const CString& strFolder, CString* pstrMade, FolderRefusal* pRefusal);
    // Whether entry nEntry is a file entry the run will come to install, and the path it
    // records (empty for Log=0).
    bool FileRecordAhead(int nEntry, CString* pstrDest, CString* pstrDigest = nullptr);
    // What the log records of a file entry's content: "SHA256:<hex>" where the entry carries a
    // digest, else "CRC32:<hex>", empty when it carries neither.
    CString EntryDigestRecord(const CString& strSection) const;
    int ScriptInt(const CString& strSection, const char* pszKey, int nDefault) const;
    // The name of the key that gives pszKey in the program's language (script_layout.h: Title.de,
    // else Title.pt for pt-BR); false when the script gives it in no such form.
    bool FindLocalKey(const CString& strSection, const char* pszKey, std::string* pstrKey) const;
    // The script's value in the program's language, else pszKey's, else strDefault.
    CString LocalScriptString(const CString& strSection, const char* pszKey, const CString& strDefault) const;
    // Where a file entry's content lies in the solid blocks; false for an entry of its own.
    bool ScriptSolidSpan(const CString& strSection, SolidSpan* pSpan) const;
    // The CRC-32 a key records (8 hex digits); false when the key is missing or malformed.
    bool ScriptCrc(const CString& strSection, const char* pszKey, uint32_t* pnCrc) const;
    // The SHA-256 a key records (64 hex digits); false when the key is missing or malformed.
    bool ScriptSha256(const CString& strSection, const char* pszKey, Sha256Digest* pDigest) const;
    // The run's account (run_report.h).
    bool Fail(RunFailure failure, const CString& strWhy) { return m_report.Fail(failure, strWhy); }
    bool FailedOnFile(const CFile& file) { return m_report.FailedOnFile(file); }
    bool AskRetry(const CString& strText, RunFailure failure) { return m_report.AskRetry(strText, failure); }
    // 1 for a stored value of 1 or more, 0 for 0 or less; a nonzero default counts as 1.
    bool ScriptBool(const CString& strSection, const char* pszKey, bool bDefault) const;

    CRunReport m_report;
    // The setup program's file, held from the load on, and what is read from it.
    CSetupArchive m_setup{m_report};
    // The setup program's extractor: every entry of the run is read through it.
    EntryExtractor& m_extractor = m_setup.Extractor();
    IniText m_script;
    // The script had a byte order mark: the intro beside it is UTF-8 too, else in the ANSI code page.
    bool m_bUnicodeScript = false;
    bool m_bElevated;
    InstallScope m_scope = InstallScope::machine;
    bool m_bScopeSet = false;
    bool m_bStartsProgram = true;
    // The run's log; kDefaultLogPath (nothing is recorded) until one is assigned.
    CString m_strLogPath;
    // A repair: the log is the installation's, named by the uninstall shortcut and never written.
    bool m_bKeepLog = false;
    // What the install run replaced and made, to put back should it fail.
    CRunUndo m_undo;
    bool m_bRolledBack = false;
    CLogRecorder m_log;
    // The entries whose records the last batch wrote ahead (their paths follow from the script).
    std::vector<int> m_ahead;
    // The file entries this run installed (a repair: every file entry so far), by the hash of
    // their script names (File=): a shortcut's target and the program Run= names are found by
    // name, their paths read from the script again.
    struct InstalledFile {
        uint32_t nNameHash;
        int nEntry;
    };
    std::vector<InstalledFile> m_installedFiles;
    // The sizes of the files this run installed, by path in lower case.
    CInstalledSizes m_installedSizes;
    // Folders made (or found) by this object: each is made once.
    CStringSet m_madeFolders;
    // The script's destination folder and the one that replaces it (both empty: none does).
    CString m_strScriptFolder;
    CString m_strDestFolder;
    // The install run's queue of files waiting for their renames; nullptr outside the run.
    CCommitQueue* m_pCommits = nullptr;
    // The folders an elevated install run holds; nullptr outside such a run.
    CHeldFolders* m_pHeldFolders = nullptr;
    // The entry of a file whose rename failed and ended the run; empty when none did.
    CString m_strFailedSection;
    // Files in use: /CLOSEAPPLICATIONS, the session that names and closes what holds them, a held
    // target replaced at the next restart (elevated runs, once the user chose to go on), and
    // whether one was.
    bool m_bCloseApplications = false;
    CRestartManager m_restartManager;
    bool m_bReplaceHeldAtRestart = false;
    // An install looks for files in use when the first target refuses its write, not before.
    bool m_bLookForHeldOnFailure = false;
    // The target last written again to be replaced at the restart (ComparablePath).
    CString m_strHeldWrittenAgain;
    bool m_bRestartNeeded = false;
    // The install run's setup program, whose repair the product's entry offers (ModifyPath).
    CString m_strSetupProgram;
};
