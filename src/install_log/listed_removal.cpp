// The removal sequence: files, shortcuts, empty folders deepest first, product keys.
#include "listed_removal.h"

#include <vector>

#include "framework/wide_text.h"
#include "held_delete.h"
#include "listed_folders.h"
#include "log_format.h"
#include "product_key.h"
#include "protected_folders.h"
#include "reparse_points.h"

namespace {

bool IsGone(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

class CListedRemoval {
public:
    CListedRemoval(const RemovalOptions& options, CRemovalEvents& events)
        : m_options(options), m_events(events), m_strSelf(options.strSelf.IsEmpty() ? CString() : ComparablePath(options.strSelf))
    {
    }

    bool IsKept(const CString& strComparable) const
    {
        return m_options.pKeep && m_options.pKeep->Contains(strComparable.str());
    }

    // Deletes one file or shortcut unless it is to stay.
    void RemoveFile(const ListedItem& item)
    {
        CString strComparable = ComparablePath(item.strPath);
        if (IsKept(strComparable))
            return;
        if (item.nKind == kLogKindFile && !m_strSelf.IsEmpty() && strComparable == m_strSelf) {
            m_events.OnLeft(item, LeftBecause::self, 0, CString());
            return;
        }
        Delete(item, false);
    }

    // Removes one folder if it is empty; no other is removed, so whatever the user keeps there
    // stays. A shared folder (the shortcut folder of a default install is the Programs
    // folder itself) never belonged to the product: it stays without an event.
    void RemoveFolder(const ListedFolder& folder, const CProtectedFolders& protectedFolders)
    {
        ListedItem item = {kLogKindFolder, folder.strPath, folder.bListed};
        if (IsKept(folder.strComparable) || protectedFolders.IsProtected(folder.strPath))
            return;
        Delete(item, true);
    }

    // Removes a product key the log lists: RegDeleteKeyW removes only a key without sub-keys,
    // so anything added below it stays.
    void RemoveKey(const ListedItem& item)
    {
        HKEY hRoot;
        CString strSubKey;
        if (!ParseProductKeyRecord(item.strPath, &hRoot, &strSubKey))
            return;
        LONG nError = RegDeleteKeyW(hRoot, WideFromUtf8(strSubKey.str()).c_str());
        if (nError == ERROR_SUCCESS)
            m_events.OnRemoved(item);
        else if (nError == ERROR_FILE_NOT_FOUND)
            m_events.OnAlreadyGone(item);
        else
            m_events.OnLeft(item, LeftBecause::error, static_cast<DWORD>(nError), CString());
    }

private:
    // Deletes the item through a handle that reaches it and no link (held_delete.h). The first
    // link on its way, looked up by name, is what the events name; the handle decides.
    void Delete(const ListedItem& item, bool bFolder)
    {
        CString strLink = ReparsePointOnPath(item.strPath);
        if (!strLink.IsEmpty()) {
            m_events.OnLeft(item, LeftBecause::link, 0, strLink);
            return;
        }
        if (m_options.pfnBeforeDelete)
            m_options.pfnBeforeDelete(item.strPath, m_options.pSeamContext);
        DWORD dwError;
        switch (DeleteHeldItem(item.strPath, bFolder, &dwError)) {
        case HeldDelete::deleted: m_events.OnRemoved(item); break;
        case HeldDelete::link: {
            CString strFound = ReparsePointOnPath(item.strPath);
            m_events.OnLeft(item, LeftBecause::link, 0, strFound.IsEmpty() ? item.strPath : strFound);
            break;
        }
        case HeldDelete::refused: Refused(item, dwError); break;
        }
    }

    void Refused(const ListedItem& item, DWORD dwError)
    {
        if (IsGone(dwError))
            m_events.OnAlreadyGone(item);
        else
            m_events.OnLeft(item, LeftBecause::error, dwError, CString());
    }

    const RemovalOptions& m_options;
    CRemovalEvents& m_events;
    CString m_strSelf;
};

}  // namespace

int RemoveListedItems(const CInstallLog& log, const RemovalOptions& options, CRemovalEvents& events)
{
    CListedRemoval removal(options, events);
    CProtectedFolders protectedFolders;
    std::vector<ListedFolder> folders = FoldersDeepestFirst(log, protectedFolders);
    const std::vector<CString> noKeys;
    const std::vector<CString>& keys = options.bRemoveKeys ? log.GetRegistryKeys() : noKeys;
    int nSteps = static_cast<int>(log.GetFiles().size() + log.GetShortcuts().size() + folders.size() + keys.size()) +
                 options.nLaterSteps;
    int nStep = 0;

    for (const CString& strFile : log.GetFiles()) {
        events.OnStep(strFile, nStep++, nSteps);
        removal.RemoveFile({kLogKindFile, strFile, true});
    }
    for (const CString& strShortcut : log.GetShortcuts()) {
        events.OnStep(strShortcut, nStep++, nSteps);
        removal.RemoveFile({kLogKindShortcut, strShortcut, true});
    }
    for (const ListedFolder& folder : folders) {
        events.OnStep(folder.strPath, nStep++, nSteps);
        removal.RemoveFolder(folder, protectedFolders);
    }
    for (const CString& strKey : keys) {
        events.OnStep(strKey, nStep++, nSteps);
        removal.RemoveKey({kLogKindRegistry, strKey, true});
    }
    return nStep;
}
