// Checking every installed name of a project: Windows' rules, the log's, collisions and path lengths.
#include "installed_names.h"

#include "errors.h"
#include "script/folders.h"
#include "windows_names.h"

namespace {

// The base folder of a folder code as the builder knows it: literal (its length exact) or the
// longest likely one on the machine (a profile folder of a user name of kMaxUserNameLength).
struct BaseFolder {
    bool bLiteral;
    size_t nLength;
    const char* where;  // for messages
};

BaseFolder BaseOf(int nFolderCode)
{
    const size_t nProfile = std::string("C:\\Users\\").size() + kMaxUserNameLength;
    const size_t nStartMenu = nProfile + std::string("\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\").size();
    switch (nFolderCode) {
    case kFolderWindows: return {false, std::string("C:\\Windows\\").size(), "C:\\Windows"};
    case kFolderSystem: return {false, std::string("C:\\Windows\\System32\\").size(), "C:\\Windows\\System32"};
    case kFolderFixed: return {true, std::string(kFixedFolder).size(), kFixedFolder};
    case kFolderDesktop: return {false, nProfile + std::string("\\Desktop\\").size(), "the desktop"};
    case kFolderStartMenu: return {false, nStartMenu, "the Start menu"};
    case kFolderPrograms:
    case kFolderProgramsToo: return {false, nStartMenu + std::string("Programs\\").size(), "the Start menu's Programs"};
    default: return {true, 0, ""};
    }
}

// The sub-path as ResolvePath joins it: a backslash after it unless it has one; the setup program
// makes an empty one under folder code 0 the root folder "\".
std::string FolderText(const InstallPlace& place)
{
    const std::string& sub = place.subPath;
    if (sub.empty())
        return place.nFolderCode == 0 ? "\\" : "";
    return sub.back() == '\\' ? sub : sub + "\\";
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* Noun(bool bFolder)
{
    return bFolder ? "folder" : "file";
}

}  // namespace

std::string DescribePlace(const InstallPlace& place, const std::string& name)
{
    if (place.nFolderCode == 0)
        return FolderText(place) + name;
    return "[" + std::to_string(place.nFolderCode) + "]\\" + FolderText(place) + name;
}

void InstalledNames::CheckName(const std::string& name, const char* what, const std::string& origin,
                               bool bLogged) const
{
    std::string problem = NameProblem(name);
    if (problem.empty() && bLogged && name.find('=') != std::string::npos)
        problem = "holds '=', which the installation log cannot hold: it records each path as a key "
                  "(path=1), and the uninstaller would remove the path before the '=' instead";
    if (!problem.empty())
        throw InputError(origin + ": " + what + " '" + name + "' " + problem);
}

InstalledNames::Folder InstalledNames::SplitFolder(const InstallPlace& place, bool bLogged) const
{
    const std::string& origin = place.origin;
    std::string rest = place.subPath;
    Folder folder;
    const std::string head = place.nFolderCode == 0 ? "" : "[" + std::to_string(place.nFolderCode) + "]\\";
    if (place.nFolderCode == 0) {
        // The whole folder is written out: a drive ("C:\"), a network share ("\\server\share")
        // or the current drive's root ("\") comes first. The log's records start with it.
        if (bLogged && !rest.empty() && (rest[0] == ';' || rest[0] == '['))
            throw InputError(origin + ": Path '" + rest + "' begins with '" + rest[0] +
                             "': the installation log would hold records the uninstaller does not read as paths");
        std::string root;
        if (rest.compare(0, 2, "\\\\") == 0) {
            size_t server = rest.find('\\', 2);
            size_t share = server == std::string::npos ? server : rest.find('\\', server + 1);
            if (server == std::string::npos)
                throw InputError(origin + ": Path '" + rest + "' names a server but no share");
            CheckName(rest.substr(2, server - 2), "server name", origin, bLogged);
            CheckName(rest.substr(server + 1, share == std::string::npos ? share : share - server - 1), "share name",
                      origin, bLogged);
            root = rest.substr(0, share);
            rest = share == std::string::npos ? "" : rest.substr(share + 1);
        } else if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
            root = rest.substr(0, 2);
            rest = rest.substr(rest.compare(2, 1, "\\") == 0 ? 3 : 2);
        } else if (!rest.empty() && rest[0] == '\\') {
            rest = rest.substr(1);
        }
        folder.baseKey = FoldedName(root);
    } else {
        if (!rest.empty() && rest[0] == '\\')
            throw InputError(origin + ": Path '" + rest +
                             "' begins with a backslash; below a folder code it is written without one");
        folder.baseKey = place.nFolderCode == kFolderFixed ? FoldedName(std::string(kFixedFolder))
                                                           : "<" + std::to_string(place.nFolderCode == kFolderProgramsToo
                                                                                      ? kFolderPrograms
                                                                                      : place.nFolderCode) + ">";
        if (folder.baseKey.back() == '\\')
            folder.baseKey.pop_back();
    }
    const size_t nRestAt = place.subPath.size() - rest.size();  // rest is what follows the root
    if (!rest.empty() && rest.back() == '\\')
        rest.pop_back();
    size_t start = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\\', start);
        std::string name = rest.substr(start, end == std::string::npos ? end : end - start);
        if (name.empty())
            throw InputError(origin + ": Path '" + place.subPath + "' holds an empty folder name (two backslashes)");
        CheckName(name, "folder name", origin, bLogged);
        folder.names.push_back(name);
        folder.wheres.push_back(head + place.subPath.substr(0, nRestAt + start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return folder;
}

void InstalledNames::CheckLength(const InstallPlace& place, const std::string& name, Kind kind) const
{
    const BaseFolder base = BaseOf(place.nFolderCode);
    const size_t nLength = base.nLength + Utf16Length(FolderText(place)) + Utf16Length(name);
    if (nLength <= kMaxPathLength)
        return;
    const std::string tail = std::to_string(nLength) + " characters long; shortcuts and many programs stop at " +
                             std::to_string(kMaxPathLength);
    const std::string path = base.where + FolderText(place) + name;
    // The setup program writes files and folders of any length, but refuses to save such a shortcut.
    if (base.bLiteral && kind == Kind::shortcut)
        throw InputError(place.origin + ": the shortcut " + path + " is " + tail + " (the setup program cannot save it)");
    if (!m_pWarnings)
        return;
    if (base.bLiteral)
        m_pWarnings->push_back(place.origin + ": the path " + path + " is " + tail);
    else
        m_pWarnings->push_back(place.origin + ": " + DescribePlace(place, name) + " may be " + tail + " (under " +
                               base.where + " of a user name of " + std::to_string(kMaxUserNameLength) +
                               " characters it is that long)");
}

void InstalledNames::AddChild(const std::string& folderKey, const std::string& where, const Child& child)
{
    auto [it, bNew] = m_children[folderKey].emplace(FoldedName(child.name), child);
    const Child& first = it->second;
    if (bNew || (first.kind == Kind::folder && child.kind == Kind::folder && first.name == child.name))
        return;
    const bool bFolder = child.kind == Kind::folder, bFirstFolder = first.kind == Kind::folder;
    std::string message;
    if (first.name != child.name)
        message = std::string(Noun(bFolder)) + " '" + child.name + "' and " + Noun(bFirstFolder) + " '" + first.name +
                  "' (" + m_origins[first.nOrigin] + ") in " + where + " differ only in case: Windows holds one of them, " +
                  "the later would overwrite the earlier";
    else if (bFolder != bFirstFolder)
        message = "'" + child.name + "' in " + where + " would be a file and a folder (" + m_origins[first.nOrigin] + ")";
    else
        message = "'" + child.name + "' in " + where + " is installed twice (first by " + m_origins[first.nOrigin] +
                  "): the later would overwrite the earlier";
    throw InputError(m_origins[child.nOrigin] + ": " + message);
}

size_t InstalledNames::OriginIndex(const std::string& origin)
{
    if (m_origins.empty() || m_origins.back() != origin)
        m_origins.push_back(origin);
    return m_origins.size() - 1;
}

void InstalledNames::Add(const InstallPlace& place, const std::string& name, Kind kind)
{
    const Folder folder = SplitFolder(place, true);
    if (kind != Kind::folder)
        CheckName(name, kind == Kind::file ? "file name" : "shortcut name", place.origin, true);
    CheckLength(place, name, kind);

    const size_t nOrigin = OriginIndex(place.origin);
    std::string key = folder.baseKey;
    for (size_t i = 0; i < folder.names.size(); ++i) {
        AddChild(key, folder.wheres[i], Child{folder.names[i], Kind::folder, nOrigin});
        key += "\\" + FoldedName(folder.names[i]);
    }
    if (kind != Kind::folder)
        AddChild(key, DescribePlace(place, ""), Child{name, kind, nOrigin});
}

void InstalledNames::AddFolder(const InstallPlace& place)
{
    Add(place, "", Kind::folder);
}

void InstalledNames::AddFile(const InstallPlace& place, const std::string& name)
{
    Add(place, name, Kind::file);
}

void InstalledNames::AddShortcut(const InstallPlace& place, const std::string& linkName)
{
    Add(place, linkName, Kind::shortcut);
}

void InstalledNames::CheckDeleted(const InstallPlace& place, const std::string& name) const
{
    SplitFolder(place, false);
    CheckName(name, "file name", place.origin, false);
}

