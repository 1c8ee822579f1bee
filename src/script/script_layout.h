// Names of the setup script's sections and keys: a public format that publishers,
// the builder and the setup program rely on.
//
//   [Setup]   Title, TargetFolder, TargetPath, Entries, Run, RunArgs,
//             UninstallFolder, UninstallPath, UninstallName, ChooseFolder, ProductId, Publisher, Version,
//             ProtectFolders, InstallFor,
//             LanguagePack, BuildId, Volume1CRC, Volume2CRC, ..., Volume2SHA256, ...,
//             UninstallSHA256 (written by the builder)
//   [Entry0]  Kind, Folder, Path, File, Offset, SolidPos, Size, CRC, SHA256, Log, Shortcut, Target, Args
//   ...       one section per entry, numbered from 0
//
// Checksums (written by the builder; a reader that does not know them ignores them, and a
// setup program without them is read as before):
//   CRC=         on a file entry: the CRC-32 (zlib's) of the file's content as installed, 8 hex
//                digits (archive/content_crc.h reads and writes them)
//   BuildId=     16 hex digits naming the build: the CRC-32 of the whole data archive, then the
//                CRC-32 of the file entries' CRC= values in entry order (each 8 digits)
//   VolumeNCRC=  the CRC-32 of part N of the data archive, 8 hex digits: part 1 is the content of
//                the entry at the trailer's nSpannedOffset in the setup program, part N >= 2 the
//                bytes of setupN.vol before its 8-byte volume trailer. A volume of another build
//                has another CRC, so a volume that does not match its key is not this build's.
//
// Solid blocks (written by the builder for a project compressed with LZMA; archive/archive_format.h):
//   Offset=      on a file entry: the solid block where the file's content starts
//   SolidPos=    how many bytes of that block's content come before the file's
//   Size=        the length of the file's content
// A file entry without SolidPos= is an entry of its own at Offset=, as in every setup program before.
//
// CRC-32 finds accidents (a damaged download, a volume of another build); anyone can make other
// bytes with the same CRC-32. The SHA-256 digests find intent: inside a signed setup program the
// script is covered by the signature, and through these digests so is every byte installed.
//   SHA256=          on a file entry: the SHA-256 of the file's content as installed, 64 hex digits
//                    (archive/sha256.h); a setup program that records it checks it instead of CRC=
//   VolumeNSHA256=   the SHA-256 of setupN.vol's piece (N >= 2, the bytes before its trailer)
//   UninstallSHA256= the SHA-256 of the uninstall program the setup program carries
#pragma once

constexpr const char kSectionMain[] = "Setup";
constexpr const char kKeyTitle[] = "Title";
constexpr const char kKeyTargetFolderCode[] = "TargetFolder";
constexpr const char kKeyTargetSubPath[] = "TargetPath";
constexpr const char kKeyEntryCount[] = "Entries";
// The most entries Entries= may claim. Every entry has a section of its own, "[EntryN]" and a line
// end at least (9 bytes), and the setup program reads a script of 64 MiB at most, so no script it
// reads holds more: a larger count is a damaged script. Loops over the entries, and the count plus
// the progress bar's two steps, then stay within an int.
constexpr int kMaxEntryCount = 64 * 1024 * 1024 / 9;
constexpr const char kKeyRunProgram[] = "Run";
constexpr const char kKeyRunArguments[] = "RunArgs";
constexpr const char kKeyUninstallFolderCode[] = "UninstallFolder";
constexpr const char kKeyUninstallSubPath[] = "UninstallPath";
constexpr const char kKeyUninstallName[] = "UninstallName";
// Read by no setup program (a run's log is always a free setupN.log in the Windows folder); the
// builder still takes it from a project as a known key and passes it on.
constexpr const char kKeyLogPath[] = "LogFile";
constexpr const char kKeyBuildId[] = "BuildId";
// Key of part N's CRC: kKeyVolumeCrcFormat with N (1 for the part in the setup program).
constexpr const char kKeyVolumeCrcFormat[] = "Volume%dCRC";
// Key of volume N's SHA-256 (N >= 2).
constexpr const char kKeyVolumeSha256Format[] = "Volume%dSHA256";
constexpr const char kKeyUninstallSha256[] = "UninstallSHA256";
// 1: the main dialog shows the destination folder with a Browse button, and the user may choose
// another; 0 or missing: the script's folder, not shown.
constexpr const char kKeyChooseFolder[] = "ChooseFolder";
// For whom the product may be installed: "machine" (all users; a script without the key),
// "user" (the running user only, no administrator rights) or "either" (the main dialog asks).
constexpr const char kKeyInstallFor[] = "InstallFor";
constexpr const char kInstallForMachine[] = "machine";
constexpr const char kInstallForUser[] = "user";
constexpr const char kInstallForEither[] = "either";
// The product's entry in the system's list of installed programs (Settings, Apps; Control Panel,
// Programs and Features). ProductId names its key, below HKLM when the product is installed for
// all users, below HKCU when for one: Software\Microsoft\Windows\CurrentVersion\Uninstall\ProductId (so no
// backslash in it); without it, or empty, nothing is registered. The entry shows the title,
// Publisher and Version, and its Uninstall button starts the uninstaller on the run's log.
constexpr const char kKeyProductId[] = "ProductId";
constexpr const char kKeyPublisher[] = "Publisher";
// 1: the folders an elevated run makes outside the Windows and the program files folders get the
// program files folder's access rules (administrators and the system change, users read and run);
// 0 or missing: they inherit what their parent gives (a new folder below C:\ lets every user
// change what is made in it), as before the key existed.
constexpr const char kKeyProtectFolders[] = "ProtectFolders";
constexpr const char kKeyVersion[] = "Version";
// A text of the script in the program's language: Key.<tag> (Title.de, Shortcut.pt-BR) beside Key,
// for Title, UninstallName and Intro in [Setup] and Shortcut in an entry. The setup program takes
// the key of its language's tag, else of that tag's language (Title.pt for pt-BR), else Key (the
// intro: its entry). English is the tag en. Older setup programs read Key alone.
constexpr const char kLocalKeySeparator[] = ".";
constexpr const char kKeyLocalIntro[] = "Intro";
// The entry of the language pack (framework/translation.h describes its text), written by the
// builder: the other languages' texts of the setup program. Missing or 0: English only.
constexpr const char kKeyLanguagePack[] = "LanguagePack";

constexpr const char kEntrySectionFormat[] = "%s%d";
constexpr const char kEntrySectionPrefix[] = "Entry";
constexpr const char kKeyEntryKind[] = "Kind";
constexpr const char kKeyFolderCode[] = "Folder";
constexpr const char kKeySubPath[] = "Path";
constexpr const char kKeyFileName[] = "File";
constexpr const char kKeyOffset[] = "Offset";
constexpr const char kKeySolidPos[] = "SolidPos";
constexpr const char kKeyContentSize[] = "Size";
constexpr const char kKeyContentCrc[] = "CRC";
constexpr const char kKeyContentSha256[] = "SHA256";
constexpr const char kKeyRecordInLog[] = "Log";
constexpr const char kKeyShortcutName[] = "Shortcut";
constexpr const char kKeyShortcutTarget[] = "Target";
constexpr const char kKeyShortcutArgs[] = "Args";

constexpr const char kDefaultShortcutName[] = "Shortcut";
constexpr const char kDefaultUninstallName[] = "Uninstall";
constexpr const char kShortcutExtension[] = ".lnk";
// Hex digits of BuildId's value.
constexpr int kBuildIdLength = 16;

// Entry kinds.
constexpr int kEntryKindFile = 1;
constexpr int kEntryKindShortcut = 2;
constexpr int kEntryKindDelete = 4;
