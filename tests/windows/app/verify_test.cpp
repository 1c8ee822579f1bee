// setup /VERIFY and /REPAIR: the installation log records what each file held, a later check
// names exactly the files and shortcuts that are missing or changed since, whatever kind of
// record the file has (SHA-256, CRC-32, none: checked by presence), and a repair writes exactly
// those again, wherever the product was installed, leaving every other file as it is.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "archive/content_crc.h"
#include "archive/sha256.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/setup_program.h"
#include "support/win32/installed_programs.h"
#include "support/win32/modal_driver.h"

namespace {

enum class Record { sha256, crc32, none };

struct File {
    const char* name;
    const char* content;
    Record record;
};

const File kFiles[] = {
    {"digest.txt", "held by its SHA-256", Record::sha256},
    {"crc.txt", "held by its CRC-32", Record::crc32},
    {"bare.txt", "held by nothing", Record::none},
    {"gone.txt", "deleted later", Record::sha256},
    {"short.txt", "truncated later", Record::crc32},
    {"same.txt", "left alone", Record::sha256},
};

std::string WriteProduct(const ScratchFolder& programFolder, const ScratchFolder& scratch, const std::string& id,
                         const std::string& uninstallName = "Uninstall")
{
    std::string entries, data;
    int n = 0;
    for (const File& file : kFiles) {
        entries += "[Entry" + std::to_string(n++) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch / "dest" +
                   "\r\nFile=" + file.name + "\r\nOffset=" + std::to_string(data.size()) + "\r\n";
        if (file.record != Record::none)
            entries += "CRC=" + CrcText(file.content) + "\r\n";
        if (file.record == Record::sha256)
            entries += "SHA256=" + DigestText(file.content) + "\r\n";
        data += StoredEntry(file.content);
    }
    // A file the product drops again: listed, deleted, and no finding.
    entries += "[Entry" + std::to_string(n++) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch / "dest" +
               "\r\nFile=obsolete.txt\r\nOffset=0\r\nCRC=" + CrcText(kFiles[0].content) + "\r\n";
    entries += "[Entry" + std::to_string(n++) + "]\r\nKind=4\r\nFolder=0\r\nPath=" + scratch / "dest" +
               "\r\nFile=obsolete.txt\r\n";
    entries += "[Entry" + std::to_string(n++) + "]\r\nKind=2\r\nFolder=0\r\nPath=" + scratch / "menu" +
               "\r\nShortcut=Acme\r\nTarget=digest.txt\r\n";
    const std::string script = "[Setup]\r\nTitle=Acme Verified\r\nTargetFolder=0\r\nTargetPath=" + scratch / "dest" +
                               "\r\nUninstallFolder=0\r\nUninstallPath=" + scratch / "menu" +
                               "\r\nUninstallName=" + uninstallName + "\r\nEntries=" +
                               std::to_string(n) + "\r\nProductId=" + id + "\r\n" + entries;
    return WriteSetupProgram(programFolder, script, "Acme.", {data});
}

int RunSilently(const std::string& setup, const std::string& switches)
{
    ModalDriver driver({});
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(("/S " + switches).c_str()));
    EXPECT_EQ(driver.Unexpected(), 0);
    return nExitCode;
}

// The run log's lines that name a finding, in order.
std::vector<std::string> Findings(const std::string& runLog)
{
    std::vector<std::string> lines;
    const std::string text = ReadFileBytes(runLog);
    for (size_t nStart = 0; nStart < text.size();) {
        size_t nEnd = text.find("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        const std::string line = text.substr(nStart, nEnd - nStart);
        if (line.rfind("Missing: ", 0) == 0 || line.rfind("Changed: ", 0) == 0 || line.rfind("Not repaired: ", 0) == 0)
            lines.push_back(line);
        nStart = nEnd + 2;
    }
    return lines;
}

}  // namespace

TEST(Verify, NamesExactlyTheFilesAndShortcutsMissingOrChangedSinceTheInstall)
{
    const std::string id = "OneSetupTest.Verify-" + std::to_string(GetCurrentProcessId());
    ScratchFolder scratch, program;
    WindowsFolderGuard windows;
    ProductKeyCleanup cleanup(id);
    const std::string setup = WriteProduct(program, scratch, id);
    const std::string runLog = scratch / "verify.txt";

    // Not installed yet: nothing is whole.
    EXPECT_EQ(RunSilently(setup, "/VERIFY /LOG=" + runLog), kExitNotWhole);
    EXPECT_NE(ReadFileBytes(runLog).find("Not installed"), std::string::npos) << ReadFileBytes(runLog);

    ASSERT_EQ(RunSilently(setup, ""), kExitInstalled);
    ASSERT_EQ(windows.NewLogs().size(), 1u);
    const std::string log = std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0];
    const std::string logText = ReadFileBytes(log);
    EXPECT_NE(logText.find("[Digests]\r\n" + scratch / "dest\\digest.txt=SHA256:" + DigestText(kFiles[0].content)),
              std::string::npos)
        << logText;
    EXPECT_NE(logText.find(scratch / "dest\\crc.txt=CRC32:" + CrcText(kFiles[1].content)), std::string::npos) << logText;
    EXPECT_EQ(logText.find("bare.txt=SHA256"), std::string::npos) << logText;

    EXPECT_EQ(RunSilently(setup, "/VERIFY /LOG=" + runLog), kExitInstalled);
    EXPECT_TRUE(Findings(runLog).empty());

    // Same sizes, other bytes, where a record can tell; the file without one is changed too.
    scratch.Write("dest\\digest.txt", "held by its SHA-257");
    scratch.Write("dest\\crc.txt", "held by its CRC-33");
    scratch.Write("dest\\bare.txt", "changed unseen");
    scratch.Write("dest\\short.txt", "trunc");
    ASSERT_TRUE(DeleteFileA((scratch / "dest\\gone.txt").c_str()));
    ASSERT_TRUE(DeleteFileA((scratch / "menu\\Acme.lnk").c_str()));

    EXPECT_EQ(RunSilently(setup, "/VERIFY /LOG=" + runLog), kExitNotWhole);
    const std::vector<std::string> expected = {
        "Changed: " + scratch / "dest\\digest.txt", "Changed: " + scratch / "dest\\crc.txt",
        "Missing: " + scratch / "dest\\gone.txt",   "Changed: " + scratch / "dest\\short.txt",
        "Missing: " + scratch / "menu\\Acme.lnk",
    };
    EXPECT_EQ(Findings(runLog), expected) << ReadFileBytes(runLog);
    // Checking changes nothing.
    EXPECT_EQ(ReadFileBytes(scratch / "dest\\short.txt"), "trunc");
    EXPECT_EQ(ReadFileBytes(log), logText);
}

namespace {

FILETIME LastWrite(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

}  // namespace

TEST(Repair, WritesAgainExactlyWhatIsMissingOrChangedWhereverTheProductWasInstalled)
{
    const std::string id = "OneSetupTest.Repair-" + std::to_string(GetCurrentProcessId());
    struct Case {
        const char* what;
        const char* destSwitch;  // /D= below the scratch folder, or null: the script's folder
    };
    for (const Case& c : {Case{"in the script's folder", nullptr}, Case{"where /D= put it", "moved"}}) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch, program;
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        const std::string setup = WriteProduct(program, scratch, id, "Remove Acme");
        const std::string dest = c.destSwitch ? scratch / c.destSwitch : scratch / "dest";
        ASSERT_EQ(RunSilently(setup, c.destSwitch ? "/D=" + dest : ""), kExitInstalled);
        ASSERT_EQ(windows.NewLogs().size(), 1u);
        const std::string log = std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0];
        const std::string logText = ReadFileBytes(log);

        scratch.Write((c.destSwitch ? std::string(c.destSwitch) : "dest") + "\\crc.txt", "held by its CRC-33");
        scratch.Write((c.destSwitch ? std::string(c.destSwitch) : "dest") + "\\bare.txt", "changed unseen");
        ASSERT_TRUE(DeleteFileA((dest + "\\gone.txt").c_str()));
        ASSERT_TRUE(DeleteFileA((scratch / "menu\\Acme.lnk").c_str()));
        ASSERT_TRUE(DeleteFileA((scratch / "menu\\Remove Acme.lnk").c_str()));
        const FILETIME untouched = LastWrite(dest + "\\same.txt");
        Sleep(20);

        const std::string runLog = scratch / "repair.txt";
        EXPECT_EQ(RunSilently(setup, "/REPAIR /LOG=" + runLog), kExitInstalled) << ReadFileBytes(runLog);
        for (const File& file : kFiles) {
            if (file.record != Record::none) {
                EXPECT_EQ(ReadFileBytes(dest + "\\" + file.name), file.content) << file.name;
            }
        }
        EXPECT_EQ(ReadFileBytes(dest + "\\bare.txt"), "changed unseen");
        EXPECT_TRUE(SameTime(LastWrite(dest + "\\same.txt"), untouched));
        EXPECT_TRUE(FileExists(scratch / "menu\\Acme.lnk"));
        EXPECT_TRUE(FileExists(scratch / "menu\\Remove Acme.lnk"));
        EXPECT_FALSE(FileExists(scratch / "dest\\gone.txt") && c.destSwitch) << "written where /D= did not install";
        EXPECT_EQ(ReadFileBytes(log), logText);
        EXPECT_EQ(windows.NewLogs().size(), 1u);
        const std::string account = ReadFileBytes(runLog);
        EXPECT_NE(account.find("File: " + dest + "\\gone.txt\r\n"), std::string::npos) << account;
        EXPECT_EQ(account.find("File: " + dest + "\\same.txt"), std::string::npos) << account;
        EXPECT_EQ(RunSilently(setup, "/VERIFY /LOG=" + runLog), kExitInstalled) << ReadFileBytes(runLog);
    }
}
