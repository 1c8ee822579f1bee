// CInstaller::PlaceUninstaller: the uninstaller every product shares, in the Windows folder,
// never replaced by an older one.
#include "installer.h"

#include "framework/replace_file.h"
#include "framework/file_version.h"
#include "script/script_layout.h"

namespace {

// The uninstaller's entry as the content of the temporary file, checked against the digest the
// script records (UninstallSHA256=); setup programs from before digests record none.
struct UninstallerContent {
    EntryExtractor& extractor;
    const ArchiveView& archive;
    int32_t nOffset;
    const ContentCheck* pCheck;

    static bool Fill(CFile& file, void* pContext)
    {
        auto* pContent = static_cast<UninstallerContent*>(pContext);
        return pContent->extractor.Extract(pContent->archive, pContent->nOffset, file, pContent->pCheck, nullptr);
    }
};

// The version of the uninstaller at strPath; 0, older than any version, when there is none there
// or it has no version resource (it is from before versions) or cannot be read.
uint64_t PresentVersion(const CString& strPath)
{
    CFile present;
    uint64_t nVersion = 0;
    if (present.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        ReadFileVersion(present, &nVersion);
    return nVersion;
}

}  // namespace

bool CInstaller::PlaceUninstaller(const ArchiveView& archive, int32_t nOffset, const CString& strUninstaller)
{
    // A file that fails its digest is never renamed over the shared uninstaller.
    ContentCheck check;
    check.bDigest = ScriptSha256(kSectionMain, kKeyUninstallSha256, &check.digest);
    for (;;) {
        WriteFailure failure;
        CReplacement replacement;
        if (m_undo.IsEnabled())
            replacement.KeepReplacedAsideAs(m_undo.ExpectUnlisted(strUninstaller));
        UninstallerContent content{m_extractor, archive, nOffset, &check};
        if (replacement.Write(strUninstaller, UninstallerContent::Fill, &content, &failure)) {
            // The carried uninstaller is checked here, in the file as written and through the
            // handle that holds it, before the one in place is touched; its version decides last.
            uint64_t nCarried = 0;
            ReadFileVersion(replacement.GetWrittenFile(), &nCarried);
            uint64_t nPresent = PresentVersion(strUninstaller);
            if (nPresent > nCarried) {
                replacement.Discard();
                CString strLine;
                strLine.Format("Uninstaller kept: %s is version %s, newer than this setup program's %s",
                               strUninstaller.c_str(), FileVersionText(nPresent).c_str(),
                               FileVersionText(nCarried).c_str());
                Note(strLine);
                return true;
            }
            if (replacement.Commit(&failure)) {
                Note("File: " + strUninstaller);
                // None was there: a run undone takes its own away again.
                if (nPresent == 0 && replacement.KeptAside().empty())
                    m_undo.Made(strUninstaller);
                m_undo.Wrote(strUninstaller, replacement.KeptAside());
                return true;
            }
        }
        // The archive's own read errors end the run; the file's are the user's to solve.
        if (FailedOnFile(*archive.pFile) || !AskRetryWrite(strUninstaller, failure))
            return false;
    }
}
