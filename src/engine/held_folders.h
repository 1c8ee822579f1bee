// CHeldFolders: the folders an elevated install run writes into, made and held for the run, so
// that no folder a user controls can be made a link to another place while the run writes there.
#pragma once

#include <vector>
#include <windows.h>

#include "framework/cstring.h"
#include "framework/held_item.h"

// Why a folder cannot be held: the folder, and either a link (a symbolic link, a junction, a
// mount point) or the system's error.
struct FolderRefusal {
    CString strFolder;
    bool bLink = false;
    DWORD dwError = 0;
};

// The security descriptor's rules for a protected folder, in the system's descriptor language:
// SYSTEM and the administrators full control, the users read and run, the creator of an item full
// control of it, inherited by everything below, nothing inherited from above.
extern const wchar_t kProtectedFolderRules[];
// Whether a folder made at strFolder gets those rules: outside the Windows and the program files
// folders, which give them by inheritance already.
bool NeedsProtection(const CString& strFolder);

class CHeldFolders {
public:
    CHeldFolders() = default;
    CHeldFolders(const CHeldFolders&) = delete;
    CHeldFolders& operator=(const CHeldFolders&) = delete;

    // Folders made from now on outside the Windows and the program files folders get the access
    // rules the program files folder has (administrators and the system change, users read and
    // run; see kProtectedFolderRules).
    void SetProtection(bool bProtect) { m_bProtect = bProtect; }
    // Makes strFolder exist, parents included, and holds it and every folder on its way below the
    // root until the object goes: each is opened without following a link and refused when it is
    // one, and held without letting it be renamed or deleted, so that names below it lead where
    // they led when it was checked. *pstrMade receives the outermost folder it made (empty for
    // none). False with *pRefusal filled when a folder is a link or cannot be made or opened;
    // the folders above it stay made and held.
    bool Hold(const CString& strFolder, CString* pstrMade, FolderRefusal* pRefusal);
    // Whether a folder made at strFolder gets the protected folder's rules.
    bool Protects(const CString& strFolder) const { return m_bProtect && NeedsProtection(strFolder); }
    // Lets go of strFolder, a folder the run made and now removes because nothing of it stays.
    void Release(const CString& strFolder);

private:
    // Holds the existing folder strPart, or makes it first; false with *pRefusal filled.
    bool HoldPart(const CString& strPart, bool* pbMade, FolderRefusal* pRefusal);

    struct HeldFolder {
        CString strComparable;  // its path as ComparablePath gives it
        CHeldItem folder;
    };
    // The folders of a run's few destinations: a list, not a table.
    std::vector<HeldFolder>::iterator Find(const CString& strFolder);

    bool m_bProtect = false;
    std::vector<HeldFolder> m_held;
};
