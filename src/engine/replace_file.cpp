// ReplaceFile: a temporary file beside the target, then one rename over it.
#include "replace_file.h"

#include <vector>
#include "work_folder.h"
#include "framework/fatal_error.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 8;

// Deletes the temporary file unless it was renamed, also when the program ends on a fatal error
// while the file is written.
struct TemporaryFile {
    CString strPath;
    CFile file;
    bool bKept = false;
    TemporaryFile() { AfxSetFatalCleanup(Delete, this); }
    ~TemporaryFile()
    {
        AfxSetFatalCleanup(nullptr, nullptr);
        if (!bKept)
            Delete(this);
    }
    static void Delete(void* pContext)
    {
        auto* pTemporary = static_cast<TemporaryFile*>(pContext);
        // Closed first: the open file shares nothing, not even its deletion.
        pTemporary->file.Close();
        if (!pTemporary->strPath.IsEmpty())
            DeleteFileW(FileSystemPath(pTemporary->strPath).c_str());
    }
};

CString FolderOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

// Renames the open file over strTarget through its own handle: no second open of the file, which
// costs as much as the write of a small file. Only for drive-letter paths, whose system form is
// \??\ before them (in place of the \\?\ of a long one); false with the system's error otherwise,
// or when the system refuses.
bool RenameOpenFile(HANDLE hFile, const CString& strTarget, bool bReplace)
{
    if (strTarget.GetLength() < 3 || strTarget[1] != ':' || strTarget[2] != '\\') {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    std::wstring name = FileSystemPath(strTarget);
    name = L"\\??\\" + (name.compare(0, 4, L"\\\\?\\") == 0 ? name.substr(4) : name);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* pInfo = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    pInfo->ReplaceIfExists = bReplace;
    pInfo->RootDirectory = nullptr;
    pInfo->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    wmemcpy(pInfo->FileName, name.data(), name.size());
    return SetFileInformationByHandle(hFile, FileRenameInfo, pInfo, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

bool ReplaceFile(const CString& strTarget, const std::function<bool(CFile&)>& write, WriteFailure* pFailure)
{
    *pFailure = WriteFailure();
    TemporaryFile temporary;
    CFile& file = temporary.file;
    for (int i = 0; i < kNameAttempts && !file.IsOpen(); ++i) {
        CString strPath = FolderOf(strTarget) + "~" + NewWorkFolderName() + ".tmp";
        if (file.Open(strPath, CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite | CFile::osRenameWhileOpen))
            temporary.strPath = strPath;
        else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file.IsOpen()) {
        pFailure->dwError = GetLastError();
        return false;
    }
    if (!write(file)) {
        // The temporary file's own errors (a full disk) are the system's reason.
        if (file.HasError())
            pFailure->dwError = file.GetError().m_dwOsError;
        else
            pFailure->bDamaged = true;
        return false;
    }
    HANDLE hFile = file.GetOsHandle();
    // Most targets are new: a rename that replaces nothing needs no look at the target first.
    bool bRenamed = RenameOpenFile(hFile, strTarget, false);
    if (!bRenamed) {
        // Windows refuses to replace a read-only file; Wine's rename would replace it all the same.
        DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strTarget).c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY)) {
            pFailure->dwError = ERROR_ACCESS_DENIED;
            return false;
        }
        bRenamed = RenameOpenFile(hFile, strTarget, true);
    }
    file.Close();
    // Paths that are not drive-letter ones are renamed by name.
    if (!bRenamed && !MoveFileExW(FileSystemPath(temporary.strPath).c_str(), FileSystemPath(strTarget).c_str(),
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
