// Names of the setup script's sections and keys: a public format that publishers,
// the builder and the uninstaller rely on.
//
//   [Setup]   Title, TargetFolder, TargetPath, Entries, Run, RunArgs,
//             UninstallFolder, UninstallPath, UninstallName, ChooseFolder,
//             LogFile (written by the engine)
//   [Entry0]  Kind, Folder, Path, File, Offset, Log, Shortcut, Target, Args
//   ...       one section per entry, numbered from 0
#pragma once

constexpr const char kSectionMain[] = "Setup";
constexpr const char kKeyTitle[] = "Title";
constexpr const char kKeyTargetFolderCode[] = "TargetFolder";
constexpr const char kKeyTargetSubPath[] = "TargetPath";
constexpr const char kKeyEntryCount[] = "Entries";
constexpr const char kKeyRunProgram[] = "Run";
constexpr const char kKeyRunArguments[] = "RunArgs";
constexpr const char kKeyUninstallFolderCode[] = "UninstallFolder";
constexpr const char kKeyUninstallSubPath[] = "UninstallPath";
constexpr const char kKeyUninstallName[] = "UninstallName";
constexpr const char kKeyLogPath[] = "LogFile";
// 1: the main dialog shows the destination folder with a Browse button, and the user may choose
// another; 0 or missing: the script's folder, not shown.
constexpr const char kKeyChooseFolder[] = "ChooseFolder";

constexpr const char kEntrySectionFormat[] = "%s%d";
constexpr const char kEntrySectionPrefix[] = "Entry";
constexpr const char kKeyEntryKind[] = "Kind";
constexpr const char kKeyFolderCode[] = "Folder";
constexpr const char kKeySubPath[] = "Path";
constexpr const char kKeyFileName[] = "File";
constexpr const char kKeyOffset[] = "Offset";
constexpr const char kKeyRecordInLog[] = "Log";
constexpr const char kKeyShortcutName[] = "Shortcut";
constexpr const char kKeyShortcutTarget[] = "Target";
constexpr const char kKeyShortcutArgs[] = "Args";

constexpr const char kDefaultShortcutName[] = "Shortcut";
constexpr const char kDefaultUninstallName[] = "Uninstall";
constexpr const char kShortcutExtension[] = ".lnk";

// Entry kinds.
constexpr int kEntryKindFile = 1;
constexpr int kEntryKindShortcut = 2;
constexpr int kEntryKindDelete = 4;
