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

bool IsLinkTag(DWORD dwAttributes, DWORD dwReparseTag)
{
    return (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(dwReparseTag);
}

bool CHeldItem::IsLink() const
{
    FILE_ATTRIBUTE_TAG_INFO info;
    return !GetFileInformationByHandleEx(m_h, FileAttributeTagInfo, &info, sizeof(info)) ||
           IsLinkTag(info.FileAttributes, info.ReparseTag);
}

bool CHeldItem::IsFolder() const
{
    DWORD dwAttributes = AttributesOf(m_h);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CHeldItem::IsAt(const CString& strPath) const
{
    CString strFinal = FinalPathOf(m_h);
    if (!strFinal.IsEmpty())
        return ComparablePath(strFinal) == ComparablePath(LongPathOf(strPath));
    // Wine tells no final path longer than MAX_PATH. Then the name, looked at while the item is
    // held, must be no link and lead to the held item itself.
    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strPath).c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    CHeldItem named;
    BY_HANDLE_FILE_INFORMATION held, found;
    return named.Open(strPath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) &&
           GetFileInformationByHandle(m_h, &held) && GetFileInformationByHandle(named.m_h, &found) &&
           held.dwVolumeSerialNumber == found.dwVolumeSerialNumber && held.nFileIndexHigh == found.nFileIndexHigh &&
           held.nFileIndexLow == found.nFileIndexLow;
}

bool MarkForDeletion(HANDLE h)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}
