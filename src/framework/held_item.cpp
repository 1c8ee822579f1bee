// CHeldItem over CreateFileW with the flags that open a folder and do not follow a final link.
#include "held_item.h"

#include "file_system_path.h"
#include "final_path.h"
#include "folder_path.h"

bool CHeldItem::Open(const CString& strPath, DWORD dwAccess, DWORD dwShare)
{
    Close();
    m_h = CreateFileW(FileSystemPath(strPath).c_str(), dwAccess, dwShare, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return IsOpen();
}

void CHeldItem::Close()
{
    if (IsOpen())
        CloseHandle(m_h);
    m_h = INVALID_HANDLE_VALUE;
}

namespace {

DWORD AttributesOf(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(h, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool CHeldItem::IsLink() const
{
    DWORD dwAttributes = AttributesOf(m_h);
    return dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool CHeldItem::IsFolder() const
{
    DWORD dwAttributes = AttributesOf(m_h);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CHeldItem::IsAt(const CString& strPath) const
{
    CString strFinal = FinalPathOf(m_h);
    return !strFinal.IsEmpty() && ComparablePath(strFinal) == ComparablePath(LongPathOf(strPath));
}

bool MarkForDeletion(HANDLE h)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}
