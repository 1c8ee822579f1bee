// CInstallLog: the lists of an installation log (folders, files, shortcuts, registry keys) as the
// uninstaller and the update of an installed product read them.
#pragma once

#include <vector>

#include "framework/cstring.h"
#include "script/ini_text.h"

class CInstallLog {
public:
    enum ReadResult {
        logRead,     // at least one of the sections Folders, Files, Shortcuts was found
        logMissing,  // no file of that name (or a folder)
        logForeign,  // a file without any known section: not one of our logs
    };

    // Reads the log at strPath, a full path; the lists keep the order of the file.
    ReadResult Read(const CString& strPath);

    const CString& GetPath() const { return m_strPath; }
    const std::vector<CString>& GetFolders() const { return m_folders; }
    const std::vector<CString>& GetFiles() const { return m_files; }
    const std::vector<CString>& GetShortcuts() const { return m_shortcuts; }
    // The Registry section's records, as written: whether each names a key a removal may remove
    // is the removal's to decide.
    const std::vector<CString>& GetRegistryKeys() const { return m_registryKeys; }
    // What each file of GetFiles held when installed ("SHA256:<hex>" or "CRC32:<hex>",
    // kLogDigest...), in the same order; empty where the log records nothing (logs of earlier
    // versions record nothing).
    const std::vector<CString>& GetDigests() const { return m_digests; }

private:
    void ReadDigests(const std::vector<IniText::Key>& digests);
    CString m_strPath;
    std::vector<CString> m_folders;
    std::vector<CString> m_files;
    std::vector<CString> m_shortcuts;
    std::vector<CString> m_registryKeys;
    std::vector<CString> m_digests;
};
