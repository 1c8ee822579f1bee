// CFolderCreator: folder creation one level at a time, from the top down.
#include "folder_creator.h"

#include <windows.h>
#include "framework/file_system_path.h"

namespace {

bool IsSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

}  // namespace

int CFolderCreator::CreateFolder(const CString& strFolder)
{
    // Every prefix that ends before a separator names a folder on the way down. Prefixes
    // that are no folder at all ("C:", "\\server") or exist already fail harmlessly.
    int nLength = strFolder.GetLength();
    int nCreated = 0;
    for (int i = 1; i <= nLength; ++i) {
        if (i == nLength || IsSeparator(strFolder.GetAt(i))) {
            bool bCreated = !IsSeparator(strFolder.GetAt(i - 1)) &&
                            CreateDirectoryW(FileSystemPath(strFolder.Left(i)).c_str(), nullptr);
            if (bCreated && nCreated == 0)
                nCreated = i;
        }
    }
    return nCreated;
}

BOOL CFolderCreator::FolderExists(const CString& strFolder)
{
    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strFolder).c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}
