// The folders an installation log accounts for: those it lists and those between them and its items.
#include "listed_folders.h"

#include <algorithm>

namespace {

void AddFolder(std::vector<ListedFolder>& folders, const CString& strFolder)
{
    ListedFolder folder = {strFolder, ComparablePath(strFolder)};
    bool bListed = std::any_of(folders.begin(), folders.end(), [&](const ListedFolder& other) {
        return other.strComparable == folder.strComparable;
    });
    if (!bListed)
        folders.push_back(folder);
}

// Adds the folders between an item and a listed folder that holds it. File entries create the
// sub-folders they need without recording them, so without this a product's folder would keep
// its empty sub-folders, and itself, after every uninstallation. Only the product's own folders
// count: a listed shared folder (a root, the Windows folder, ...) implies nothing below it.
void AddFoldersAbove(std::vector<ListedFolder>& folders, size_t nListed, const CString& strItem,
                     const CProtectedFolders& protectedFolders)
{
    for (size_t i = 0; i < nListed; ++i) {
        // A copy: AddFolder below may move the vector's elements.
        const CString strListed = folders[i].strComparable;
        if (protectedFolders.IsProtected(folders[i].strPath))
            continue;
        if (ComparablePath(strItem).str().compare(0, strListed.GetLength(), strListed.str()) != 0)
            continue;
        for (CString strParent = ParentFolder(strItem); !strParent.IsEmpty(); strParent = ParentFolder(strParent)) {
            CString strComparable = ComparablePath(strParent);
            if (strComparable.GetLength() <= strListed.GetLength())
                break;
            AddFolder(folders, strParent);
        }
    }
}

}  // namespace

std::vector<ListedFolder> FoldersDeepestFirst(const CInstallLog& log, const CProtectedFolders& protectedFolders)
{
    std::vector<ListedFolder> folders;
    for (const CString& strFolder : log.GetFolders())
        AddFolder(folders, strFolder);
    size_t nListed = folders.size();
    for (ListedFolder& folder : folders)
        folder.bListed = true;
    for (const std::vector<CString>* pItems : {&log.GetFiles(), &log.GetShortcuts()}) {
        for (const CString& strItem : *pItems)
            AddFoldersAbove(folders, nListed, strItem, protectedFolders);
    }
    std::sort(folders.begin(), folders.end(), [](const ListedFolder& a, const ListedFolder& b) {
        int nDepthA = FolderDepth(a.strComparable), nDepthB = FolderDepth(b.strComparable);
        return nDepthA != nDepthB ? nDepthA > nDepthB : b.strComparable < a.strComparable;
    });
    return folders;
}
