// The setup program's command line and its runs without windows: switches, the destination
// given with /D=, the exit codes by kind of failure, and the run log of /LOG=.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "framework/process_token.h"
#include "framework/system_error_text.h"
#include "script/folders.h"
#include "res/resource.h"
#include "run_leftovers.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/folder_listing.h"
#include "support/win32/linux_link.h"
#include "support/win32/modal_driver.h"

namespace {

std::string Entry(int n, const std::string& folder, const std::string& name, int nOffset)
{
    return "[Entry" + std::to_string(n) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + folder + "\r\nFile=" + name +
           "\r\nOffset=" + std::to_string(nOffset) + "\r\n";
}

// A script whose destination is the scratch folder's "dest", with the uninstall shortcut there too.
std::string Script(const ScratchFolder& scratch, const std::string& entries, int nEntries)
{
    return "[Setup]\r\nTitle=Quiet\r\nTargetFolder=0\r\nTargetPath=" + scratch.Path() +
           "dest\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nEntries=" +
           std::to_string(nEntries) + "\r\n" + entries;
}

// Runs the setup program with the command line; any window that shows up is cancelled and counted.
struct ProgramRun {
    int nExitCode;
    int nWindows;
};

ProgramRun RunProgram(const std::string& setup, const std::string& commandLine)
{
    ModalDriver driver({});
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(commandLine.c_str()));
    return {nExitCode, driver.Unexpected()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

TEST(CommandLine, SwitchesInAnyCaseAndOrder)
{
    struct Case {
        const char* line;
        bool bSilent;
        bool bHelp;
        const char* dest;
        const char* log;
        const char* bad;
    };
    const Case cases[] = {
        {"", false, false, "", "", ""},
        {"/S", true, false, "", "", ""},
        {"  /s\t", true, false, "", "", ""},
        {"/S /D=C:\\Program Files\\Acme Editor", true, false, "C:\\Program Files\\Acme Editor", "", ""},
        {"/d=C:\\a  b\\\"c\"  ", false, false, "C:\\a  b\\\"c\"", "", ""},
        {"/log=C:\\run.txt /S", true, false, "", "C:\\run.txt", ""},
        {"\"/LOG=C:\\my logs\\run.txt\" /D=D:\\x", false, false, "D:\\x", "C:\\my logs\\run.txt", ""},
        {"/LOG=\"C:\\my logs\\run.txt\"", false, false, "", "C:\\my logs\\run.txt", ""},
        {"/?", false, true, "", "", ""},
        {"/X /S", true, false, "", "", "/X"},
        {"/S /LOG=", true, false, "", "", "/LOG="},
        {"/D=", false, false, "", "", "/D="},
        {"/D=  ", false, false, "", "", "/D="},
        {"-S", false, false, "", "", "-S"},
        {"/SILENT", false, false, "", "", "/SILENT"},
        {"/S /D=C:\\x /S", true, false, "C:\\x /S", "", ""},
        {"/S /D=C:\\Tools=2", true, false, "C:\\Tools=2", "", "/D=C:\\Tools=2"},
        {"/D=C:\\a\tb", false, false, "C:\\a\tb", "", "/D=C:\\a\tb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetupOptions options = ParseCommandLine(c.line);
        EXPECT_EQ(options.bSilent, c.bSilent);
        EXPECT_EQ(options.bHelp, c.bHelp);
        EXPECT_EQ(options.strDestFolder.str(), c.dest);
        EXPECT_EQ(options.strRunLog.str(), c.log);
        EXPECT_EQ(options.strBadArgument.str(), c.bad);
    }
}

TEST(CommandLine, TheRunLogIsAPlainFileOnly)
{
    struct Case {
        const char* log;
        bool bPlain;
    };
    const Case cases[] = {
        {"C:\\logs\\run.txt", true},
        {"run.txt", true},
        {"\\\\?\\C:\\logs\\run.txt", true},
        {"\\\\server\\share\\run.txt", true},
        {"C:\\logs\\nullish.txt", true},
        {"C:\\logs\\con\\run.txt", true},
        {"CON", false},
        {"nul", false},
        {"C:\\logs\\NUL.txt", false},
        {"C:\\logs\\com1.log", false},
        {"conin$", false},
        {"\\\\.\\C:\\logs\\run.txt", false},
        {"\\\\.\\pipe\\run", false},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\run.txt", false},
        {"\\??\\C:\\logs\\run.txt", false},
        {"C:\\logs\\run.txt:hidden", false},
        {"C:\\logs:run.txt", false},
        {"C:\\logs\\run.txt::$DATA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const std::string word = std::string("/LOG=") + c.log;
        SetupOptions options = ParseCommandLine(("/S \"" + word + "\"").c_str());
        EXPECT_EQ(options.strRunLog.str(), c.bPlain ? c.log : "");
        EXPECT_EQ(options.strBadArgument.str(), c.bPlain ? "" : word);
    }
}

// A run log that is no plain file, or a destination that the installation log cannot record
// (it keeps paths as keys of its INI form: "C:\Tools=2" would read back as "C:\Tools", a folder
// the removal would then take for the product's), is a bad command line: nothing is made.
TEST(SilentRun, ARunLogThatIsNoPlainFileOrAnUnloggableDestinationIsABadCommandLine)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, Entry(0, scratch.Path() + "dest", "a.txt", 0), 1),
                                          "Hi", {StoredEntry("a")});
    const std::string lines[] = {
        "/S /LOG=NUL",
        "/S /LOG=\\\\.\\NUL",
        "/S /LOG=\\\\?\\GLOBALROOT\\Device\\Null",
        "/S \"/LOG=" + scratch.Path() + "run.txt:hidden\"",
        "/S /D=" + scratch.Path() + "Tools=2",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ProgramRun run = RunProgram(setup, line);
        EXPECT_EQ(run.nExitCode, kExitBadCommandLine);
        EXPECT_EQ(run.nWindows, 0);
        EXPECT_FALSE(FileExists(scratch / "run.txt"));
        EXPECT_FALSE(FolderExists(scratch / "Tools=2\\"));
        EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    }
}

// A run log named where another user may have put a link or a second name of a file that the
// run's account may write: the run fails before anything, and the file stays as it was.
TEST(SilentRun, ARunLogThatIsALinkOrASecondNameIsRefusedAndLeftAlone)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, Entry(0, scratch.Path() + "dest", "a.txt", 0), 1),
                                          "Hi", {StoredEntry("a")});
    // Each file its own target, so that one rule does not stand in for another.
    const std::string hardLinked = scratch / "hard linked.txt", linked = scratch / "linked.txt";
    const std::string folder = scratch / "folder";
    WriteFileBytes(hardLinked, "keep me");
    WriteFileBytes(linked, "keep me too");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string secondName = scratch / "second name.txt";
    ASSERT_TRUE(CreateHardLinkA(secondName.c_str(), hardLinked.c_str(), nullptr));
    LinuxLink fileLink(scratch / "link.txt", linked);
    LinuxLink folderLink(scratch / "linked folder", folder);
    for (const std::string& log : {secondName, scratch / "link.txt", scratch / "linked folder", folder}) {
        SCOPED_TRACE(log);
        ProgramRun run = RunProgram(setup, "/S \"/LOG=" + log + "\"");
        EXPECT_EQ(run.nExitCode, kExitFailure);
        EXPECT_EQ(run.nWindows, 0);
        EXPECT_EQ(ReadFileBytes(hardLinked), "keep me");
        EXPECT_EQ(ReadFileBytes(linked), "keep me too");
        EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    }
    // Below a linked folder lies a plain file: the link on the way is the user's own choice.
    ProgramRun run = RunProgram(setup, "/S \"/LOG=" + scratch.Path() + "linked folder\\run.txt\"");
    EXPECT_EQ(run.nExitCode, kExitInstalled);
    EXPECT_EQ(ReadFileBytes(scratch / "folder\\run.txt").rfind("Silent installation\r\n", 0), 0u);
}

// An elevated run (every Wine process is one) writes nothing through a link: a destination that
// is one or lies behind one, the script's own folder, and an entry's folder elsewhere are refused
// with the destination's exit code, and the folder linked to stays empty.
TEST(SilentRun, AnElevatedRunRefusesFoldersThatAreLinks)
{
    ASSERT_TRUE(IsProcessElevated());
    ScratchFolder scratch;
    const std::string elsewhere = scratch / "elsewhere", link = scratch / "link";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    LinuxLink linked(link, elsewhere);
    const std::string dest = scratch.Path() + "dest";
    struct Case {
        const char* what;
        std::string script;
        std::string commandLine;
    };
    const Case cases[] = {
        {"/D= names the link", Script(scratch, Entry(0, dest, "a.txt", 0), 1), "/S /D=" + link},
        {"/D= names a folder behind the link", Script(scratch, Entry(0, dest, "a.txt", 0), 1),
         "/S /D=" + link + "\\Acme"},
        {"the script's folder is the link",
         "[Setup]\r\nTitle=Linked\r\nTargetFolder=0\r\nTargetPath=" + link + "\r\nUninstallFolder=0\r\nUninstallPath=" +
             scratch.Path() + "menu\r\nEntries=1\r\n" + Entry(0, link, "a.txt", 0),
         "/S"},
        {"an entry's folder outside the destination",
         Script(scratch, Entry(0, dest, "a.txt", 0) + Entry(1, link + "\\data", "b.txt", 0), 2), "/S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowsFolderGuard windows;
        std::string setup = WriteSetupProgram(scratch, c.script, "Hi", {StoredEntry("a")});
        ProgramRun run = RunProgram(setup, c.commandLine);
        EXPECT_EQ(run.nExitCode, kExitFolderNotMade);
        EXPECT_EQ(run.nWindows, 0);
        EXPECT_EQ(NamesMatching(elsewhere + "\\*"), std::vector<std::string>({".", ".."}));
    }
}

// ProtectFolders=1: the folders an elevated run makes outside the Windows and the program files
// folders are made with the program files folder's rules, and the run log names them; without the
// key (as in every script before it) and inside the program files folder, none is. Wine keeps no
// access rules on its files, so the run log tells; the rules themselves and the choice of folders
// are checked in held_folders_test.cpp.
TEST(SilentRun, ProtectFoldersMakesTheFoldersWithTheProgramFilesRules)
{
    ScratchFolder scratch;
    const std::string programFiles = GetFixedFolder().str() + "onesetup test " + std::to_string(GetCurrentProcessId());
    struct Case {
        const char* what;
        bool bProtect;
        std::string dest;
        bool bNoted;
    };
    const Case cases[] = {
        {"ProtectFolders=1", true, scratch.Path() + "dest", true},
        {"without the key", false, scratch.Path() + "dest", false},
        {"ProtectFolders=1 in the program files folder", true, programFiles, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowsFolderGuard windows;
        std::string script = Script(scratch, Entry(0, c.dest + "\\bin", "a.txt", 0), 1);
        if (c.bProtect)
            script.insert(script.find("Entries="), "ProtectFolders=1\r\n");
        script.replace(script.find("TargetPath=") + 11, scratch.Path().size() + 4, c.dest);
        std::string setup = WriteSetupProgram(scratch, script, "Hi", {StoredEntry("a")});
        const std::string runLog = scratch / "run.txt";
        ASSERT_EQ(RunProgram(setup, "/S \"/LOG=" + runLog + "\"").nExitCode, kExitInstalled);
        std::vector<std::string> lines = Lines(ReadFileBytes(runLog));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Folder made for administrators to change: " + c.dest),
                  c.bNoted ? 1 : 0);
        if (!c.bProtect) {
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("Folder made for", 0) == 0; }),
                      0);
        }
        ASSERT_TRUE(DeleteFileA((c.dest + "\\bin\\a.txt").c_str()));
        ASSERT_TRUE(RemoveDirectoryA((c.dest + "\\bin").c_str()));
        ASSERT_TRUE(RemoveDirectoryA(c.dest.c_str()));
    }
}

TEST(SilentRun, InstallsWhereDSaysWithSpacesAndShowsNoWindow)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string data = StoredEntry("first file") + StoredEntry("second file");
    std::string entries = Entry(0, scratch.Path() + "dest", "a.txt", 0) +
                          Entry(1, scratch.Path() + "dest\\sub", "b.txt", 16 + 10) +
                          Entry(2, scratch.Path() + "elsewhere", "c.txt", 0);
    std::string setup = WriteSetupProgram(scratch, Script(scratch, entries, 3), "Hi", {data});
    std::string chosen = scratch.Path() + "my programs\\Acme  Editor";

    ProgramRun run = RunProgram(setup, "/S /D=" + chosen);
    EXPECT_EQ(run.nExitCode, kExitInstalled);
    EXPECT_EQ(run.nWindows, 0);
    EXPECT_EQ(ReadFileBytes(chosen + "\\a.txt"), "first file");
    EXPECT_EQ(ReadFileBytes(chosen + "\\sub\\b.txt"), "second file");
    EXPECT_EQ(ReadFileBytes(scratch / "elsewhere\\c.txt"), "first file") << "outside the script's folder: unmoved";
    EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    ASSERT_EQ(windows.NewLogs().size(), 1u);
    std::string log = ReadFileBytes(std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0]);
    EXPECT_NE(log.find(chosen + "\\=1"), std::string::npos) << log;
    EXPECT_NE(log.find(chosen + "\\sub\\b.txt=1"), std::string::npos) << log;
}

TEST(SilentRun, ARelativeDCountsFromTheCurrentFolder)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, Entry(0, scratch.Path() + "dest", "a.txt", 0), 1),
                                          "Hi", {StoredEntry("here")});
    char szPrevious[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof szPrevious, szPrevious);
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.Path().c_str()));
    ProgramRun run = RunProgram(setup, "/S /D=relative dest");
    SetCurrentDirectoryA(szPrevious);
    EXPECT_EQ(run.nExitCode, kExitInstalled);
    EXPECT_EQ(ReadFileBytes(scratch / "relative dest\\a.txt"), "here");
    ASSERT_EQ(windows.NewLogs().size(), 1u);
    std::string log = ReadFileBytes(std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0]);
    EXPECT_NE(log.find(scratch.Path() + "relative dest\\a.txt=1"), std::string::npos) << log;
}

TEST(SilentRun, EachKindOfFailureHasItsExitCode)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> parts;
        std::string commandLine;
        int nExitCode;
    };
    ScratchFolder scratch;
    std::string dest = scratch.Path() + "dest";
    std::string oneFile = Entry(0, dest, "a.txt", 0);
    const Case cases[] = {
        {"a bad switch", Script(scratch, oneFile, 1), {StoredEntry("a")}, "/S /Q", kExitBadCommandLine},
        {"an unusable script", "[Setup]\r\nTitle=No folder code\r\n", {StoredEntry("a")}, "/S", kExitDamagedSetup},
        {"a missing volume", Script(scratch, oneFile, 1), {"", ""}, "/S", kExitVolume},
        {"a destination that cannot be made",
         "[Setup]\r\nTitle=Nowhere\r\nTargetFolder=0\r\nTargetPath=Q:\\no drive\\here\r\nEntries=0\r\n",
         {StoredEntry("a")}, "/S", kExitFolderNotMade},
        {"a file that cannot be written", Script(scratch, Entry(0, dest, "taken", 0), 1), {StoredEntry("a")}, "/S",
         kExitFileNotWritten},
        {"a failed entry", Script(scratch, "[Entry0]\r\nKind=1\r\nFolder=-1\r\nFile=a\r\nOffset=0\r\n", 1),
         {StoredEntry("a")}, "/S", kExitFailure},
        {"an exception (an entry before the archive's start)", Script(scratch, Entry(0, dest, "a.txt", -8), 1),
         {StoredEntry("a")}, "/S", kExitFailure},
        {"the usage, silently", Script(scratch, oneFile, 1), {StoredEntry("a")}, "/S /?", kExitInstalled},
    };
    // A folder where a file should go: the file cannot be written.
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dest + "\\taken").c_str(), nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsFolderGuard windows;
        std::string setup = WriteSetupProgram(scratch, c.script, "Hi", c.parts);
        // Only the missing-volume case has one: it is taken away.
        DeleteFileA((scratch / "setup2.vol").c_str());
        ProgramRun run = RunProgram(setup, c.commandLine);
        EXPECT_EQ(run.nExitCode, c.nExitCode);
        EXPECT_EQ(run.nWindows, 0);
    }
    EXPECT_FALSE(FileExists(dest + "\\a.txt")) << "the usage installs nothing";
}

TEST(SilentRun, AVolumeBesideTheSetupProgramIsFound)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string content = StoredEntry("spread over two parts");
    std::string setup = WriteSetupProgram(scratch, Script(scratch, Entry(0, scratch.Path() + "dest", "a.txt", 0), 1),
                                          "Hi", {content.substr(0, 20), content.substr(20)});
    ProgramRun run = RunProgram(setup, "/S");
    EXPECT_EQ(run.nExitCode, kExitInstalled);
    EXPECT_EQ(run.nWindows, 0);
    EXPECT_EQ(ReadFileBytes(scratch / "dest\\a.txt"), "spread over two parts");
}

TEST(SilentRun, TheRunLogTellsEachStepFileAndFailureWithTheSystemsReason)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string dest = scratch.Path() + "dest";
    std::string entries = Entry(0, dest, "a.txt", 0) + Entry(1, dest, "taken", 0) + Entry(2, dest, "never.txt", 0);
    std::string setup = WriteSetupProgram(scratch, Script(scratch, entries, 3), "Hi", {StoredEntry("a")});
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dest + "\\taken").c_str(), nullptr));
    std::string runLog = scratch / "run log.txt";

    ProgramRun run = RunProgram(setup, "/S \"/LOG=" + runLog + "\"");
    EXPECT_EQ(run.nExitCode, kExitFileNotWritten);
    std::vector<std::string> lines = Lines(ReadFileBytes(runLog));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.front(), "Silent installation");
    EXPECT_EQ(lines[1], "Product: Quiet");
    EXPECT_EQ(lines[2], "For all users");
    EXPECT_EQ(lines[3], "Setup program: " + setup);
    EXPECT_EQ(lines[4], "Destination folder: " + dest + "\\");
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("File: " + std::string(GetWindowsFolder().c_str()) + "uninst.exe"));
    EXPECT_TRUE(has("File: " + dest + "\\a.txt"));
    EXPECT_TRUE(has("Shortcut: " + scratch.Path() + "menu\\Uninstall.lnk"));
    // The system's reason, as the same rename over the folder gets it.
    std::string probe = scratch / "probe.txt";
    WriteFileBytes(probe, "x");
    ASSERT_FALSE(MoveFileExA(probe.c_str(), (dest + "\\taken").c_str(), MOVEFILE_REPLACE_EXISTING));
    std::string reason = SystemErrorText(GetLastError()).str();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    std::string failure = lines[lines.size() - 4];
    EXPECT_EQ(failure.rfind("Failed: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(dest + "\\taken " + reason), std::string::npos) << failure << " / " << reason;
    EXPECT_EQ(lines[lines.size() - 3], "Failed: Entry1: the entry failed");
    // What the run had written is gone again.
    EXPECT_EQ(lines[lines.size() - 2], "Rolled back");
    EXPECT_FALSE(FileExists(dest + "\\a.txt"));
    EXPECT_EQ(lines.back(), "Exit code: 6");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("never.txt"), std::string::npos) << line;
}

TEST(SilentRun, ARunLogThatCannotBeMadeFailsTheRunBeforeAnything)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, Entry(0, scratch.Path() + "dest", "a.txt", 0), 1),
                                          "Hi", {StoredEntry("a")});
    ProgramRun run = RunProgram(setup, "/S \"/LOG=" + scratch.Path() + "no such folder\\run.txt\"");
    EXPECT_EQ(run.nExitCode, kExitFailure);
    EXPECT_EQ(run.nWindows, 0);
    EXPECT_FALSE(FolderExists(scratch / "dest\\"));
}
