// The installation log's format: its file name, sections, record kinds and values. The setup
// program writes it (CLogRecorder), the uninstaller and the next setup program read it
// (CInstallLog); logs written by earlier versions read alike.
//
// Installation log (an INI file in the Windows folder, one per install run):
//
//   [Folders]     C:\Program Files\Acme\=1        folders end in a backslash
//   [Files]       C:\Program Files\Acme\acme.exe=1
//   [Shortcuts]   C:\...\Programs\Acme.lnk=1
//   [Registry]    HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Acme.Editor=1
//                 (the product's entry in the list of installed programs, HKLM or HKCU; only
//                 with ProductId=; uninstallers that do not know the section ignore it)
//   [Digests]     C:\Program Files\Acme\acme.exe=SHA256:<64 hex digits>  or  =CRC32:<8 hex digits>
//                 (what each listed file held when installed: its SHA-256 where the setup program
//                 carries one, else its CRC-32; files without a record are checked by presence;
//                 readers that do not know the section ignore it)
#pragma once

// Log name: the Windows folder (with its final backslash), then the run's number.
constexpr const char kLogFileFormat[] = "%ssetup%d.log";
constexpr const char kLogSectionFolders[] = "Folders";
constexpr const char kLogSectionFiles[] = "Files";
constexpr const char kLogSectionShortcuts[] = "Shortcuts";
constexpr const char kLogSectionRegistry[] = "Registry";
constexpr const char kLogSectionDigests[] = "Digests";
constexpr const char kLogValue[] = "1";
constexpr const char kLogDigestSha256[] = "SHA256:";
constexpr const char kLogDigestCrc32[] = "CRC32:";

// The first character of pszText that a record cannot hold, or null when it holds none: a
// record is a key of the log's INI form ("C:\Acme\=1"), so "=" would begin its value and a
// control character (a line break) would end its line. Destinations and product ids with one are
// refused before anything is installed.
inline const char* FindUnloggableCharacter(const char* pszText)
{
    for (const char* p = pszText; *p; ++p) {
        if (*p == '=' || static_cast<unsigned char>(*p) < 0x20)
            return p;
    }
    return nullptr;
}

// Record kinds of CLogRecorder::Add.
constexpr int kLogKindFile = 1;
constexpr int kLogKindShortcut = 2;
constexpr int kLogKindFolder = 3;
constexpr int kLogKindRegistry = 4;

// The system's list of installed programs: one key per product below this one, in HKLM when the
// setup program runs elevated, else in HKCU; the log names the root by these prefixes.
constexpr const char kUninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char kRegistryRootMachine[] = "HKLM";
constexpr const char kRegistryRootUser[] = "HKCU";
