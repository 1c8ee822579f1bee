// CInstaller::ExtractEntry and WriteFileEntry, the messages of a file that cannot be written and of
// a folder refused, and the check of the free space on the destination drives.
#include "installer.h"

#include <vector>
#include "engine_literals.h"
#include "framework/replace_file.h"
#include "framework/string_set.h"
#include "framework/system_error_text.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/message_box.h"
#include "framework/wide_text.h"
#include "res/resource.h"
#include "script/script_layout.h"

namespace {

CString Text(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// An archive entry as the content of a file.
struct EntryContent {
    EntryExtractor& extractor;
    const ArchiveView& archive;
    int32_t nOffset;
    const ContentCheck* pCheck;
    uint64_t* pnSize;
    DeferredDigest* pDeferred;
    const SolidSpan* pSpan;

    static bool Fill(CFile& file, void* pContext)
    {
        auto* pContent = static_cast<EntryContent*>(pContext);
        return pContent->extractor.Extract(pContent->archive, pContent->nOffset, file, pContent->pCheck,
                                           pContent->pnSize, pContent->pDeferred, pContent->pSpan);
    }
};

// Removes the folders an entry made for its file strDest, from the file's own up to strMadeFolder,
// deepest first, each only if empty: the run ended before that entry, which it would never have
// reached without the queue. Held folders (pHeld, when given) are let go first.
void RemoveMadeFolders(const CString& strDest, const CString& strMadeFolder, CHeldFolders* pHeld)
{
    CString strFolder = strDest;
    for (int n; !strMadeFolder.IsEmpty() && (n = strFolder.ReverseFind('\\')) >= strMadeFolder.GetLength();) {
        strFolder = strFolder.Left(n);
        if (pHeld)
            pHeld->Release(strFolder);
        RemoveDirectoryW(FileSystemPath(strFolder).c_str());
    }
}

// A size as people read it: "512 bytes", "12.3 KB", "4.0 MB", "1.5 GB".
CString SizeText(uint64_t nBytes)
{
    CString strText;
    if (nBytes < 1024)
        strText.Format("%u bytes", static_cast<unsigned>(nBytes));
    else if (nBytes < (1u << 20))
        strText.Format("%.1f KB", nBytes / 1024.0);
    else if (nBytes < (1u << 30))
        strText.Format("%.1f MB", nBytes / 1048576.0);
    else
        strText.Format("%.1f GB", nBytes / 1073741824.0);
    return strText;
}

// The root of the volume that holds strPath ("C:\"), also for folders not made yet; empty when
// it cannot be told.
CString VolumeRoot(const CString& strPath)
{
    // The root is never longer than the path it is found for.
    const std::wstring path = FileSystemPath(strPath);
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    if (GetVolumePathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())))
        return PathFromSystem(buffer.data());
    if (strPath.GetLength() >= 3 && strPath.GetAt(1) == ':' && strPath.GetAt(2) == '\\')
        return strPath.Left(3);
    return CString();
}

}  // namespace

bool CInstaller::AskRetryWrite(const CString& strDest, const WriteFailure& failure)
{
    if (IsFileInUse(FileSystemPath(strDest))) {
        // The first target held: every target is looked at now, as before the run, and the
        // applications closed (or the run given up, and rolled back).
        if (m_bLookForHeldOnFailure) {
            m_bLookForHeldOnFailure = false;
            return CheckFilesInUse();
        }
        // A file written before that answer, renamed after it: written again, to be replaced at
        // the restart; once, should the system refuse even that.
        if (m_bReplaceHeldAtRestart && ComparablePath(strDest) != m_strHeldWrittenAgain) {
            m_strHeldWrittenAgain = ComparablePath(strDest);
            return true;
        }
    }
    // The file, the reason, and the choice: the user may free the file (close the program that
    // holds it, make room) and try again.
    CString strText = Text(IDS_FILE_NOT_WRITTEN) + "\n\n" + strDest + "\n\n" +
                      (failure.bDamaged ? Text(IDS_FILE_DAMAGED) : SystemErrorText(failure.dwError)) + "\n\n" +
                      Text(IDS_RETRY_OR_CANCEL);
    return AskRetry(strText, RunFailure::fileNotWritten);
}

bool CInstaller::AskRetryFolder(const FolderRefusal& refusal)
{
    CString strText = Text(IDS_FOLDER_REFUSED) + "\n\n" + refusal.strFolder + "\n\n" +
                      (refusal.bLink ? Text(IDS_FOLDER_IS_LINK) : SystemErrorText(refusal.dwError)) + "\n\n" +
                      Text(IDS_RETRY_OR_CANCEL);
    return AskRetry(strText, RunFailure::folderNotMade);
}

bool CInstaller::ExtractEntry(const ArchiveView& archive, const CString& strDest, int32_t nOffset,
                              const ContentCheck* pCheck, uint64_t* pnSize, const SolidSpan* pSpan, bool bReplacesOwn)
{
    for (;;) {
        WriteFailure failure;
        EntryContent content{m_extractor, archive, nOffset, pCheck, pnSize, nullptr, pSpan};
        std::wstring aside;
        std::wstring atRestart;
        if (ReplaceFile(strDest, EntryContent::Fill, &content, &failure, m_undo.IsEnabled() ? &aside : nullptr,
                        m_undo.ExpectedAside(strDest), m_bReplaceHeldAtRestart ? &atRestart : nullptr)) {
            m_undo.Wrote(strDest, aside, bReplacesOwn);
            if (!atRestart.empty())
                ReplacedAtRestart(strDest, atRestart);
            return true;
        }
        // The archive's own read errors end the run; the file's are the user's to solve.
        if (FailedOnFile(*archive.pFile) || !AskRetryWrite(strDest, failure))
            return false;
    }
}

bool CInstaller::WriteFileEntry(std::unique_ptr<PendingFile> pFile, uint64_t* pnSize)
{
    // The first files of a run go one after another: fewer would wait for their renames until
    // the end of the run, and small runs start no thread. The files written so far are those
    // whose sizes are recorded.
    pFile->bReplacesOwn = m_undo.IsEnabled() && WrittenThisRun(pFile->strDest);
    if (m_pCommits && m_installedSizes.Count() >= CCommitQueue::kWakeAt && m_pCommits->Start()) {
        // The file's digest is compared by the renaming thread, just before its rename.
        WriteFailure failure;
        EntryContent content{m_extractor, pFile->archive, pFile->nOffset, &pFile->check, pnSize, &pFile->deferred,
                             pFile->bSolid ? &pFile->solid : nullptr};
        if (m_undo.IsEnabled())
            pFile->replacement.KeepReplacedAsideAs(m_undo.ExpectedAside(pFile->strDest));
        if (m_bReplaceHeldAtRestart)
            pFile->replacement.ReplaceAtRestartWhenHeld();
        if (pFile->replacement.Write(pFile->strDest, EntryContent::Fill, &content, &failure)) {
            m_pCommits->Add(std::move(pFile));
            return true;
        }
        // Told, and written again, once the files before it are in place.
        if (!CollectRenamed(true)) {
            RemoveMadeFolders(pFile->strDest, pFile->strMadeFolder, m_pHeldFolders);
            return false;
        }
        if (FailedOnFile(*pFile->archive.pFile) || !AskRetryWrite(pFile->strDest, failure))
            return false;
    }
    if (!ExtractEntry(pFile->archive, pFile->strDest, pFile->nOffset, &pFile->check, pnSize,
                      pFile->bSolid ? &pFile->solid : nullptr, pFile->bReplacesOwn))
        return false;
    Note("File: " + pFile->strDest);
    return true;
}

bool CInstaller::CollectRenamed(bool bAll)
{
    if (!m_pCommits)
        return true;
    while (PendingFile* pFile = m_pCommits->Next(bAll)) {
        if (!pFile->replacement.IsRenamed() &&
            !(AskRetryWrite(pFile->strDest, pFile->failure) &&
              ExtractEntry(pFile->archive, pFile->strDest, pFile->nOffset, &pFile->check, nullptr,
                           pFile->bSolid ? &pFile->solid : nullptr, pFile->bReplacesOwn))) {
            // The run ends at that file: neither it nor any file after it is installed.
            m_strFailedSection = pFile->strSection;
            bool bChanged = false;
            while (std::unique_ptr<PendingFile> pLater = m_pCommits->TakeLast()) {
                if (pLater->bRecorded && m_log.Remove(kLogKindFile, pLater->strDest))
                    bChanged = true;
                // The failed file's folders stay, as they would without the queue; those of the
                // files after it go, once their temporary files are gone.
                pLater->replacement.Discard();
                if (pLater.get() != pFile)
                    RemoveMadeFolders(pLater->strDest, pLater->strMadeFolder, m_pHeldFolders);
            }
            if (bChanged)
                m_log.Write(m_strLogPath);
            return false;
        }
        Note("File: " + pFile->strDest);
        m_undo.Wrote(pFile->strDest, pFile->replacement.KeptAside(), pFile->bReplacesOwn);
        if (pFile->replacement.IsReplacedAtRestart())
            ReplacedAtRestart(pFile->strDest, pFile->replacement.TemporaryPath());
        m_pCommits->Pop();
    }
    return true;
}

bool CInstaller::CheckFreeSpace(const ArchiveView& dataArchive)
{
    // What the file entries will write on each drive, from their entries' headers, in the order
    // of the drives' roots. A few drives at most: a sorted list, not a tree.
    std::vector<std::pair<std::string, uint64_t>> needed;
    // Finding a root walks the folders of the path one by one: once per folder, not per file.
    CStringSet rootFolders;
    std::vector<CString> roots;
    for (int nEntry = 1; nEntry <= GetEntryCount(); ++nEntry) {
        CString strSection = GetEntrySection(nEntry);
        CString strFolder;
        int32_t nOffset = ScriptInt(strSection, kKeyOffset, -1);
        if (ScriptInt(strSection, kKeyEntryKind, -1) != kEntryKindFile || nOffset < 0 ||
            !ReadEntryFolder(strSection, strFolder))
            continue;
        SolidSpan span;
        int64_t nSize = ScriptSolidSpan(strSection, &span) ? span.nSize : EntryContentSize(dataArchive, nOffset);
        if (nSize < 0 && FailedOnFile(*dataArchive.pFile))
            return false;
        bool bNew;
        const int nRoot = rootFolders.Place(strFolder.str(), &bNew);
        if (bNew)
            roots.push_back(VolumeRoot(strFolder));
        const CString& strRoot = roots[nRoot];
        if (nSize > 0 && !strRoot.IsEmpty()) {
            auto place = needed.begin();
            while (place != needed.end() && place->first < strRoot.str())
                ++place;
            if (place == needed.end() || place->first != strRoot.str())
                place = needed.insert(place, {strRoot.str(), 0});
            place->second += static_cast<uint64_t>(nSize);
        }
    }
    for (const auto& [root, nNeeded] : needed) {
        for (;;) {
            ULARGE_INTEGER free = {};
            if (!GetDiskFreeSpaceExW(FileSystemPath(root.c_str()).c_str(), &free, nullptr, nullptr) ||
                free.QuadPart >= nNeeded)
                break;
            CString strText;
            strText.Format(Text(IDS_NOT_ENOUGH_SPACE), root.c_str(), SizeText(nNeeded).c_str(),
                           SizeText(free.QuadPart).c_str());
            if (!AskRetry(strText + "\n\n" + Text(IDS_RETRY_OR_CANCEL), RunFailure::diskSpace))
                return false;
        }
    }
    return true;
}
