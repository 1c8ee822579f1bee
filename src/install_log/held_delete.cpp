// DeleteHeldItem: open, check, delete, all on one handle.
#include "held_delete.h"

#include "framework/held_item.h"
#include "reparse_points.h"

HeldDelete DeleteHeldItem(const CString& strPath, bool bFolder, DWORD* pdwError)
{
    *pdwError = 0;
    CHeldItem item;
    // Shared as DeleteFile shares: a file others hold without letting it be deleted stays.
    if (!item.Open(strPath, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        *pdwError = GetLastError();
        return HeldDelete::refused;
    }
    // The look by name again, once the item is held: where the system tells no final path, IsAt
    // leaves the folders on the way to it.
    if (item.IsLink() || !item.IsAt(strPath) || !ReparsePointOnPath(strPath).IsEmpty())
        return HeldDelete::link;
    if (item.IsFolder() != bFolder) {
        *pdwError = bFolder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED;
        return HeldDelete::refused;
    }
    if (!item.Delete()) {
        *pdwError = GetLastError();
        return HeldDelete::refused;
    }
    return HeldDelete::deleted;
}
