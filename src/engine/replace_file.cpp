// ReplaceFile: a temporary file beside the target, then one rename over it.
#include "replace_file.h"

#include "work_folder.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 8;

// Deletes the temporary file unless it was renamed: on failure and when an exception passes.
struct TemporaryFile {
    CString strPath;
    bool bKept = false;
    ~TemporaryFile()
    {
        if (!bKept && !strPath.IsEmpty())
            DeleteFileW(FileSystemPath(strPath).c_str());
    }
};

CString FolderOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

}  // namespace

bool ReplaceFile(const CString& strTarget, const std::function<bool(CFile&)>& write, WriteFailure* pFailure)
{
    *pFailure = WriteFailure();
    TemporaryFile temporary;
    CFile file;
    for (int i = 0; i < kNameAttempts && !file.IsOpen(); ++i) {
        CString strPath = FolderOf(strTarget) + "~" + NewWorkFolderName() + ".tmp";
        if (file.Open(strPath, CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite))
            temporary.strPath = strPath;
        else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file.IsOpen()) {
        pFailure->dwError = GetLastError();
        return false;
    }
    try {
        if (!write(file)) {
            pFailure->bDamaged = true;
            return false;
        }
        file.Close();
    } catch (const CFileException& e) {
        // Only the temporary file's own errors (a full disk) are this file's failure.
        if (e.m_strFileName != temporary.strPath)
            throw;
        pFailure->dwError = e.m_dwOsError;
        return false;
    }
    // Windows refuses to replace a read-only file; Wine's rename would replace it all the same.
    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strTarget).c_str());
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY)) {
        pFailure->dwError = ERROR_ACCESS_DENIED;
        return false;
    }
    if (!MoveFileExW(FileSystemPath(temporary.strPath).c_str(), FileSystemPath(strTarget).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
        pFailure->dwError = GetLastError();
        return false;
    }
    temporary.bKept = true;
    return true;
}

CString SystemErrorText(DWORD dwError)
{
    wchar_t buffer[512] = L"";
    DWORD nLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError, 0,
                                   buffer, 512, nullptr);
    while (nLength > 0 && (buffer[nLength - 1] == L'\n' || buffer[nLength - 1] == L'\r' || buffer[nLength - 1] == L' '))
        buffer[--nLength] = L'\0';
    if (nLength == 0) {
        CString strCode;
        strCode.Format("Error %lu.", static_cast<unsigned long>(dwError));
        return strCode;
    }
    return Utf8FromWide(buffer, static_cast<int>(nLength));
}
