// A file or folder opened by its name without following a link at the end of it, so that what is
// checked about it (a link? where does it lie?) and what is done to it concern one item.
#pragma once

#include <utility>
#include <windows.h>

#include "cstring.h"

// Whether an item with these attributes and reparse tag is a link: a reparse point whose tag
// names another place (IsReparseTagNameSurrogate: a symbolic link, a junction, a mount point).
// Other reparse points (cloud files' placeholders, deduplicated or compressed files) are the item
// itself and lead nowhere else.
bool IsLinkTag(DWORD dwAttributes, DWORD dwReparseTag);

// Marks the file or folder h (opened with DELETE access) for deletion: it goes when its last handle
// closes, whatever its name leads to by then. False with the system's error.
bool MarkForDeletion(HANDLE h);

class CHeldItem {
public:
    CHeldItem() = default;
    ~CHeldItem() { Close(); }
    CHeldItem(const CHeldItem&) = delete;
    CHeldItem& operator=(const CHeldItem&) = delete;
    CHeldItem(CHeldItem&& other) noexcept : m_h(other.m_h) { other.m_h = INVALID_HANDLE_VALUE; }
    CHeldItem& operator=(CHeldItem&& other) noexcept
    {
        std::swap(m_h, other.m_h);
        return *this;
    }

    // Opens the file or folder strPath itself (a link at its end is opened as the link) with
    // dwAccess, sharing dwShare with other openers; false with the system's error otherwise.
    bool Open(const CString& strPath, DWORD dwAccess, DWORD dwShare);
    void Close();
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }

    // Whether the held item is a link (IsLinkTag); true also when the system cannot tell, so that
    // doubt never counts as safe.
    bool IsLink() const;
    bool IsFolder() const;
    // Whether the system reaches the held item at strPath (in its long form, compared as
    // folder_path.h compares): false when the item or a folder on its way is a link that led
    // elsewhere. Wine reports a linked folder's handle as the folder it points at, not as a link:
    // this is the check that finds it there. Where the system tells no final path (Wine, beyond
    // MAX_PATH), the item at strPath, looked at by name now, must be no link and the held item;
    // the folders on its way are then the caller's to check.
    bool IsAt(const CString& strPath) const;
    // Marks the held item for deletion through its handle (opened with DELETE access); it goes when
    // the handle closes. A folder must be empty. False with the system's error otherwise.
    bool Delete() { return MarkForDeletion(m_h); }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};
