// CInstaller::LoadScript: checks the archive file and reads what the main dialog shows.
#include "installer.h"

#include "engine_literals.h"
#include "folder_creator.h"
#include "framework/file.h"
#include "script/folders.h"
#include "script/ini_file.h"
#include "script/script_layout.h"

namespace {

// Deletes a file extracted for reading when it goes out of scope, so the temporary copies
// are gone on every path, also when the file layer throws while they are read.
class CExtractedFile {
public:
    explicit CExtractedFile(const CString& strPath) : m_strPath(strPath) {}
    ~CExtractedFile() { DeleteFileA(m_strPath); }
    CExtractedFile(const CExtractedFile&) = delete;
    CExtractedFile& operator=(const CExtractedFile&) = delete;
    const CString& Path() const { return m_strPath; }

private:
    CString m_strPath;
};

// The first line of a text file; empty when the file cannot be opened or is empty.
CString ReadFirstLine(const CString& strPath)
{
    CString strLine;
    CStdioFile file;
    if (file.Open(strPath, CFile::modeRead | CFile::typeText))
        file.ReadString(strLine);
    return strLine;
}

}  // namespace

bool CInstaller::LoadScript(const CString& strArchive, SetupSummary* pSummary)
{
    ArchiveTrailer trailer;
    if (!ReadTrailer(strArchive, &trailer))
        return false;

    CString strWorkFolder = GetTempFolder() + kWorkFolderName;
    CFolderCreator folderCreator;
    folderCreator.CreateFolder(strWorkFolder);

    // Declared before the accessor, so the accessor is gone before the copy is deleted.
    CExtractedFile workingCopy(strWorkFolder + kScriptFileName);
    // An extraction failure shows as a missing folder code below.
    ExtractEntry(strArchive, workingCopy.Path(), trailer.nScriptOffset, false);
    CIniFile script(workingCopy.Path());

    pSummary->strTitle = script.GetString(kSectionMain, kKeyTitle, "");

    {
        CExtractedFile introFile(GetTempFolder() + kIntroFileName);
        ExtractEntry(strArchive, introFile.Path(), trailer.nIntroOffset, false);
        pSummary->strIntro = ReadFirstLine(introFile.Path());
    }

    int nFolderCode = script.GetInt(kSectionMain, kKeyTargetFolderCode, -1);
    if (nFolderCode == -1)
        return false;

    CString strSubPath = script.GetString(kSectionMain, kKeyTargetSubPath, "");
    pSummary->strTargetFolder = ResolvePath(nFolderCode, strSubPath);
    return true;
}
