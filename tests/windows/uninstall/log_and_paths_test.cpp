// In-process: reading installation logs, the log path from the command line, and which folders
// count as protected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_product.h"
#include "engine/engine_literals.h"
#include "install_log/log_recorder.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "install_log/uninstall_command.h"
#include "install_log/install_log.h"
#include "install_log/protected_folders.h"

using namespace std::string_literals;

namespace {

// Converts the reader's CString lists to std::string so EXPECT_EQ can compare them with the
// LogLists vectors and print both sides when they differ.
std::vector<std::string> Strings(const std::vector<CString>& list)
{
    std::vector<std::string> strings;
    for (const CString& item : list)
        strings.push_back(item.str());
    return strings;
}

}  // namespace

// The read result, the remembered path and all four lists are checked for each case. "one section"
// lists C:\b before C:\a, so the lists must come back in file order and not sorted.
TEST(InstallLogReadTest, KnowsItsLogsAndKeepsTheirOrder)
{
    ScratchFolder scratch;
    const std::string path = scratch / "setup0.log";
    // Long enough that the names need more than the first 4096-byte buffer.
    std::vector<std::string> many;
    // Each line is roughly 70 bytes (a 61-character prefix, the number, ".dat" and "=1" with its
    // line end), so 120 lines make over 8,000 bytes, about twice the buffer.
    for (int i = 0; i < 120; ++i)
        many.push_back("C:\\Program Files\\A rather long product name\\data\\file number " + std::to_string(i) + ".dat");
    struct Case {
        const char* what;
        const char* text;  // NULL: no file; "<folder>": a folder of that name
        CInstallLog::ReadResult result;
        // The expected lists; registryKeys defaults to empty, so most cases give only the first
        // three.
        LogLists lists;
    };
    // A missing file or a folder gives logMissing, while an empty file or foreign sections give
    // logForeign. A known section makes a log even when it is empty, and a registry section alone
    // does not.
    const Case cases[] = {
        {"no such file", nullptr, CInstallLog::logMissing, {}},
        {"a folder", "<folder>", CInstallLog::logMissing, {}},
        {"an empty file", "", CInstallLog::logForeign, {}},
        {"an INI file of something else", "[Setup]\r\nTitle=Acme\r\n[Other]\r\nC:\\x=1\r\n", CInstallLog::logForeign, {}},
        {"one section", "[Files]\r\nC:\\b=1\r\nC:\\a=1\r\n", CInstallLog::logRead, {{}, {"C:\\b", "C:\\a"}, {}}},
        {"section names in another case", "[SHORTCUTS]\r\nC:\\s.lnk=1\r\n[folders]\r\nC:\\F\\=1\r\n",
         CInstallLog::logRead, {{"C:\\F\\"}, {}, {"C:\\s.lnk"}}},
        {"an empty known section", "[Folders]\r\n", CInstallLog::logRead, {}},
        // The registry section is read beside the others but alone makes no log of ours.
        {"only a registry section", "[Registry]\r\nHKCU\\Software\\x=1\r\n", CInstallLog::logForeign, {}},
        {"a registry section", "[Folders]\r\nC:\\F\\=1\r\n[registry]\r\nHKLM\\a\\b=1\r\nHKCU\\c=1\r\n",
         CInstallLog::logRead, {{"C:\\F\\"}, {}, {}, {"HKLM\\a\\b", "HKCU\\c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both removals run so the path is empty whatever the previous case left there, a folder
        // or a file.
        RemoveTree(path);
        DeleteFileA(path.c_str());
        if (c.text && std::string(c.text) == "<folder>")
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        else if (c.text)
            WriteFileBytes(path, c.text);
        CInstallLog log;
        EXPECT_EQ(log.Read(path.c_str()), c.result);
        // GetPath holds the given path even when the read fails as missing or foreign.
        EXPECT_EQ(log.GetPath(), path.c_str());
        EXPECT_EQ(Strings(log.GetFolders()), c.lists.folders);
        EXPECT_EQ(Strings(log.GetFiles()), c.lists.files);
        EXPECT_EQ(Strings(log.GetShortcuts()), c.lists.shortcuts);
        EXPECT_EQ(Strings(log.GetRegistryKeys()), c.lists.registryKeys);
    }

    // Clears what the last case left before the long log is written to the same path.
    RemoveTree(path);
    WriteInstallLog(path, {{"C:\\Program Files\\A rather long product name\\"}, many, {}});
    CInstallLog log;
    ASSERT_EQ(log.Read(path.c_str()), CInstallLog::logRead);
    // All 120 names come back in the order written, so none is lost or split where the reader's
    // first buffer ends.
    EXPECT_EQ(Strings(log.GetFiles()), many);
    DeleteFileA(path.c_str());
}

// What the setup program records the uninstaller reads back exactly, in any script: an ASCII log
// byte for byte as ever, any other in UTF-16LE after its mark.
TEST(InstallLogReadTest, ReadsBackEveryNameTheRecorderWrote)
{
    ScratchFolder scratch;
    const std::string path = scratch / "setup0.log";
    struct Case {
        const char* what;
        LogLists lists;
        // Compared with only the start of the written file.
        std::string start;  // the file's first bytes
    };
    // The s suffix keeps the embedded NUL bytes; a plain literal would end the std::string at the
    // first \0. The UTF-16LE cases start with the FF FE mark and then "[F" as two-byte units, so
    // the Folders section comes first.
    const Case cases[] = {
        {"ASCII", {{"C:\\Acme\\"}, {"C:\\Acme\\a.txt"}, {"C:\\Acme\\A.lnk"}, {}}, "[Folders]\r\nC:\\Acme\\=1\r\n"s},
        {"accented Latin", {{"C:\\Café\\"}, {"C:\\Café\\Größe.txt", "C:\\Café\\ß.dat"}, {}, {}}, "\xFF\xFE[\0F\0"s},
        {"Greek, Cyrillic, CJK, emoji",
         {{"C:\\Ωμέγα\\", "C:\\Ωμέγα\\Привет\\"},
          {"C:\\Ωμέγα\\Привет\\日本語.txt", "C:\\Ωμέγα\\😀 emoji.txt"},
          {"C:\\Programs\\Удалить 削除.lnk"},
          {"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ωμέγα"}},
         "\xFF\xFE[\0F\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLogRecorder recorder;
        // Pairs each kind constant with a pointer to its list, avoiding copies, and feeds the four
        // kinds in the same order as the section layout that start expects.
        for (const auto& [nKind, items] : {std::make_pair(kLogKindFolder, &c.lists.folders),
                                           std::make_pair(kLogKindFile, &c.lists.files),
                                           std::make_pair(kLogKindShortcut, &c.lists.shortcuts),
                                           std::make_pair(kLogKindRegistry, &c.lists.registryKeys)})
            for (const std::string& item : *items)
                ASSERT_TRUE(recorder.Add(nKind, item.c_str()));
        ASSERT_TRUE(recorder.Write(path.c_str()));
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        CInstallLog log;
        ASSERT_EQ(log.Read(path.c_str()), CInstallLog::logRead);
        EXPECT_EQ(Strings(log.GetFolders()), c.lists.folders);
        EXPECT_EQ(Strings(log.GetFiles()), c.lists.files);
        EXPECT_EQ(Strings(log.GetShortcuts()), c.lists.shortcuts);
        EXPECT_EQ(Strings(log.GetRegistryKeys()), c.lists.registryKeys);
        DeleteFileA(path.c_str());
    }
}

// Nothing, an empty string or an empty quoted pair gives "". Spaces and tabs around the path and
// quotes at either end are dropped, even unmatched ones, while spaces inside the path are kept.
TEST(UninstallCommandLineTest, TheLogPathWithoutWhatSurroundsIt)
{
    struct Case {
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"  \"\"\t ", ""},
        {"C:\\Windows\\setup0.log", "C:\\Windows\\setup0.log"},
        {"C:\\My Logs\\setup 1.log", "C:\\My Logs\\setup 1.log"},
        {"  \"C:\\My Logs\\setup 1.log\"  ", "C:\\My Logs\\setup 1.log"},
        {"\t\"C:\\a.log", "C:\\a.log"},
        {"C:\\a.log\"", "C:\\a.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments ? c.arguments : "(none)");
        EXPECT_EQ(LogPathFromArguments(c.arguments), c.expected);
    }
}

TEST(ProtectedFoldersTest, SharedFoldersAndRootsAreProtectedAndProductFoldersAreNot)
{
    ScratchFolder scratch;
    // Points the Desktop, Start Menu and Programs user folders into the scratch folder so they can
    // be tested as protected without touching the real ones.
    UserFolders userFolders(scratch / "Desktop\\", scratch / "Start Menu\\", scratch / "Programs\\");
    CProtectedFolders protectedFolders;
    const std::string windows = GetWindowsFolder().str();
    struct Case {
        std::string folder;
        bool bProtected;
    };
    // Drive and share roots, the Windows and system folders and Program Files are protected,
    // whatever the case, trailing or doubled backslashes, or a ".." that leads back. Folders below
    // them, such as a product folder or a share's sub-folder, are not, and neither is the scratch
    // folder.
    const Case cases[] = {
        {"C:\\", true},
        {"D:\\", true},
        {"\\", true},
        {"\\\\server\\share\\", true},
        {"\\\\server\\share\\product\\", false},
        {windows, true},
        {windows.substr(0, windows.size() - 1), true},
        {GetSystemFolder().str(), true},
        {"C:\\Program Files\\", true},
        {"c:\\PROGRAM FILES", true},
        {"C:\\Program Files\\\\", true},
        {"C:\\Program Files\\Acme\\..\\", true},
        {"C:\\Program Files\\Acme\\", false},
        {scratch / "Desktop\\", true},
        {scratch / "START MENU", true},
        {scratch / "Programs\\", true},
        {scratch / "Programs\\Acme\\", false},
        {scratch.Path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(protectedFolders.IsProtected(c.folder.c_str()), c.bProtected);
    }
}

// ComparablePath lowercases the path, collapses doubled backslashes, resolves ".." and always ends
// in a backslash, even after a file name. Depth equals the number of backslashes: "c:\a\b\" is 3
// and "\\server\share\dir\" is 5.
TEST(ProtectedFoldersTest, ComparablePathsAndTheirDepth)
{
    struct Case {
        const char* path;
        const char* comparable;
        int nDepth;
    };
    const Case cases[] = {
        {"C:\\", "c:\\", 1},
        {"C:\\Program Files", "c:\\program files\\", 2},
        {"C:\\A\\\\B\\", "c:\\a\\b\\", 3},
        {"C:\\A\\X\\..\\B\\file.txt", "c:\\a\\b\\file.txt\\", 4},
        {"\\\\Server\\Share\\Dir", "\\\\server\\share\\dir\\", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString strComparable = ComparablePath(c.path);
        EXPECT_EQ(strComparable, c.comparable);
        EXPECT_EQ(FolderDepth(strComparable), c.nDepth);
    }
}
