// Building installed-product fixtures on disk, with the installation engine writing the log
// and the shortcuts.
#include "installed_product.h"

#include <cstring>
#include <stdexcept>
#include <windows.h>
#include <shlobj.h>

#include "engine/com_ptr.h"
#include "engine/engine_literals.h"
#include "engine/folder_creator.h"
#include "engine/shortcut.h"
#include "script/folders.h"
#include "script/script_layout.h"

namespace {

// Converts through the ANSI code page into a zeroed buffer of MAX_PATH*2 wide characters; the
// shortcut Load call needs a wide path.
std::wstring Wide(const std::string& text)
{
    wchar_t buffer[MAX_PATH * 2] = L"";
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, MAX_PATH * 2);
    return buffer;
}

}  // namespace

void WriteInstallLog(const std::string& path, const LogLists& lists)
{
    std::string text;
    // An empty list writes no section header at all.
    auto section = [&text](const char* name, const std::vector<std::string>& items) {
        if (items.empty())
            return;
        // Each item becomes a key with the value 1 on its own CRLF line.
        text += std::string("[") + name + "]\r\n";
        for (const std::string& item : items)
            text += item + "=1\r\n";
    };
    section("Folders", lists.folders);
    section("Files", lists.files);
    section("Shortcuts", lists.shortcuts);
    section("Registry", lists.registryKeys);
    WriteFileBytes(path, text);
}

UserFolders::UserFolders(const std::string& desktop, const std::string& startMenu, const std::string& programs)
{
    HKEY hKey;
    // A nonzero return is an error code. The key is created if it does not exist.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr))
        throw std::runtime_error(std::string("cannot open HKCU\\") + kUserFoldersKey);
    const std::pair<const char*, std::string> values[] = {
        {kUserFolderValue4, desktop}, {kUserFolderValue5, startMenu}, {kUserFolderValue6, programs}};
    for (const auto& value : values) {
        char old[MAX_PATH + 1] = "";
        // The size given is one byte less than the zeroed buffer, so a stored value without a
        // terminator still ends in zero.
        DWORD dwSize = MAX_PATH;
        bool bSaved = RegQueryValueExA(hKey, value.first, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &dwSize) ==
                      ERROR_SUCCESS;
        // Drops the last character, the trailing backslash that the InstalledProduct folders end
        // in, and keeps the old value with whether one existed.
        m_values.push_back({value.first, value.second.substr(0, value.second.size() - 1), old, bSaved});
    }
    RegCloseKey(hKey);
    // The wanted values take effect as soon as the object is built.
    Apply();
}

void UserFolders::Apply() const
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, KEY_SET_VALUE, &hKey))
        throw std::runtime_error(std::string("cannot open HKCU\\") + kUserFoldersKey);
    for (const Value& value : m_values)
        RegSetValueExA(hKey, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.wanted.c_str()),
                       static_cast<DWORD>(value.wanted.size() + 1));
    RegCloseKey(hKey);
}

UserFolders::~UserFolders()
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, KEY_SET_VALUE, &hKey))
        return;
    for (const Value& value : m_values) {
        // Values that existed are put back; values that did not exist before are deleted, not left
        // empty.
        if (value.bSaved)
            RegSetValueExA(hKey, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.saved.c_str()),
                           static_cast<DWORD>(value.saved.size() + 1));
        else
            RegDeleteValueA(hKey, value.name.c_str());
    }
    RegCloseKey(hKey);
}

// These initializers read m_scratch and programs, so both must be declared before the members that
// use them.
InstalledProduct::InstalledProduct()
    : destination(m_scratch / "Program Files\\Acme Editor\\"),
      desktop(m_scratch / "Desktop\\"),
      startMenu(m_scratch / "Start Menu\\"),
      programs(m_scratch / "Programs\\"),
      shortcutFolder(programs + "Acme Editor\\"),
      uninstallShortcut(programs + "Uninstall Acme Editor.lnk"),
      m_userFolders(desktop, startMenu, programs)
{
    CFolderCreator folders;
    for (const std::string& folder : {destination + "bin\\plugins\\", desktop, startMenu, programs})
        folders.CreateFolder(folder);
    // A setup script that names the uninstall shortcut; then the log's path.
    m_installer.SetScript(std::string("[") + kSectionMain + "]\r\n" + kKeyUninstallName + "=Uninstall Acme Editor\r\n");
    log = m_installer.AssignLogFile().str();

    // In the order of an install run: the destination, the uninstall shortcut, the entries.
    Record(kLogKindFolder, destination);
    m_installer.CreateUninstallShortcut(UninstallerPath());
    // Listed without Record: they enter the expected lists but are not passed to
    // RecordInstalledItem here.
    recorded.folders.push_back(programs);
    recorded.shortcuts.push_back(uninstallShortcut);
    for (const char* name : {"acme.exe", "readme.txt", "bin\\tool.dll", "bin\\plugins\\spell.dll"}) {
        // The name's length seeds the text, so the files get different contents; "acme.exe" uses
        // 8.
        WriteFileBytes(destination + name, TextBytes(100, static_cast<unsigned>(strlen(name))));
        Record(kLogKindFile, destination + name);
    }
    // As a shortcut entry into bin\ would record it; bin\plugins\ stays unrecorded, as the
    // sub-folders that file entries create do.
    Record(kLogKindFolder, destination + "bin\\");
    // For each folder: create it, place a shortcut to acme.exe, then record the shortcut before
    // its folder.
    for (const std::string& folder : {shortcutFolder, desktop}) {
        folders.CreateFolder(folder);
        if (!CreateShortcut(folder + "Acme Editor.lnk", destination + "acme.exe", ""))
            throw std::runtime_error("cannot save the shortcut " + folder + "Acme Editor.lnk");
        Record(kLogKindShortcut, folder + "Acme Editor.lnk");
        Record(kLogKindFolder, folder);
    }
}

InstalledProduct::~InstalledProduct()
{
    // Removes only the log file.
    DeleteFileA(log.c_str());
}

void InstalledProduct::Record(int nKind, const std::string& path)
{
    m_installer.RecordInstalledItem(nKind, path);
    // Any kind that is not folder, file or registry goes to the shortcut list.
    std::vector<std::string>& list = nKind == kLogKindFolder     ? recorded.folders
                                     : nKind == kLogKindFile     ? recorded.files
                                     : nKind == kLogKindRegistry ? recorded.registryKeys
                                                                 : recorded.shortcuts;
    list.push_back(path);
}

UninstallerRun InstalledProduct::RunUninstallShortcut(bool bConfirm) const
{
    CComPtr<IShellLinkA> link;
    CComPtr<IPersistFile> file;
    // Each call runs only if the earlier ones succeeded; any failure throws with the shortcut's
    // path.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.OutParam())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.OutParam())) ||
        FAILED(file->Load(Wide(uninstallShortcut).c_str(), STGM_READ)))
        throw std::runtime_error("cannot read the shortcut " + uninstallShortcut);
    char target[MAX_PATH] = "", arguments[MAX_PATH] = "";
    // The buffers start empty, so a failed query leaves empty strings.
    link->GetPath(target, MAX_PATH, nullptr, 0);
    link->GetArguments(arguments, MAX_PATH);
    // Writes the scratch folder values again just before the run; Apply can be called any number
    // of times.
    m_userFolders.Apply();
    return RunUninstaller(target, arguments, bConfirm);
}

// Checks files, shortcuts, folders and finally the log, returning false at the first one missing;
// registry keys are not checked.
bool InstalledProduct::AllRecordedItemsExist() const
{
    for (const std::string& file : recorded.files)
        if (!FileExists(file))
            return false;
    for (const std::string& shortcut : recorded.shortcuts)
        if (!FileExists(shortcut))
            return false;
    for (const std::string& folder : recorded.folders)
        if (!FolderExists(folder))
            return false;
    return FileExists(log);
}
