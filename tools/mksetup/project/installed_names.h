// The names a setup program will install, checked before anything is packed: each one a name that
// Windows and the installation log can hold, no two names in one folder that Windows takes for one,
// full paths within the length programs can open, and shortcut and Run targets that name one file.
#pragma once

#include <map>
#include <string>
#include <vector>

// The longest full path allowed, in UTF-16 code units: MAX_PATH (260) less the terminating NUL.
// The setup program writes long paths in the \\?\ form, but shortcuts (their target and their own
// file), the uninstaller and many programs still stop at MAX_PATH, so a longer path installs a
// product that may not work: a longer path is a warning (under a folder of the user or the
// system, known only on the machine, when it may be longer). Only a shortcut under a literal base
// folder (folder codes 0 and 3) longer than this is an error: the setup program cannot save it.
constexpr size_t kMaxPathLength = 259;
// Windows user names have at most 20 characters: the longest likely profile folder.
constexpr size_t kMaxUserNameLength = 20;

// Where an entry puts something: a folder code and a sub-path as the setup program reads them.
struct InstallPlace {
    int nFolderCode = 0;
    std::string subPath;
    std::string origin;  // "project.ini:12", for messages
};

class InstalledNames {
public:
    // Warnings (paths that may be too long on some machines) go to *pWarnings when it is set.
    explicit InstalledNames(std::vector<std::string>* pWarnings) : m_pWarnings(pWarnings) {}

    // Each of these throws InputError naming the origin and the cause when a name cannot be installed.
    // A folder made for its own sake (the destination, the uninstall shortcut's folder).
    void AddFolder(const InstallPlace& place);
    void AddFile(const InstallPlace& place, const std::string& name);
    // linkName: the shortcut's file name, extension included.
    void AddShortcut(const InstallPlace& place, const std::string& linkName);
    // The folder and name of a delete entry: it must be a name Windows can hold; nothing is added.
    void CheckDeleted(const InstallPlace& place, const std::string& name) const;

private:
    enum class Kind { folder, file, shortcut };
    struct Child {
        std::string name;  // as installed
        Kind kind;
        size_t nOrigin;    // into m_origins
    };
    // The parts of a place's folder: the key of its base ("c:\program files", "<6>") and the
    // names below it.
    struct Folder {
        std::string baseKey;
        std::vector<std::string> names;
        std::vector<std::string> wheres;  // for each name, the folder holding it as messages show it
    };

    Folder SplitFolder(const InstallPlace& place, bool bLogged) const;
    void CheckName(const std::string& name, const char* what, const std::string& origin, bool bLogged) const;
    void CheckLength(const InstallPlace& place, const std::string& name, Kind kind) const;
    // Registers the folders of place and then name of kind in the last one.
    void Add(const InstallPlace& place, const std::string& name, Kind kind);
    void AddChild(const std::string& folderKey, const std::string& where, const Child& child);
    // The index of origin in m_origins; the entries of one tree share theirs.
    size_t OriginIndex(const std::string& origin);

    std::vector<std::string>* m_pWarnings;
    // Folder key (folded) -> folded name -> what is installed there under that name.
    std::map<std::string, std::map<std::string, Child>> m_children;
    std::vector<std::string> m_origins;
};

// "[3]\App\name": where an entry installs name, as mksetup list shows it.
std::string DescribePlace(const InstallPlace& place, const std::string& name);
