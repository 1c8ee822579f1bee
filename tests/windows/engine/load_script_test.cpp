// Script loading: the archive trailer, the setup script and the intro text of a setup program.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <vector>
#include "archive/archive_writer.h"
#include "engine/engine_literals.h"
#include "framework/exceptions.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/setup_program.h"
#include "support/win32/folder_listing.h"

using namespace std::string_literals;

namespace {

// The names in the temporary folder: loading a script must leave nothing there.
std::vector<std::string> TempFolderNames()
{
    return NamesMatching(std::string(GetTempFolder().c_str()) + "*");
}

// Garbage followed by a trailer whose magic is right and whose offsets are as given.
std::string WriteTrailerOnly(const ScratchFolder& scratch, int32_t nScriptOffset, int32_t nIntroOffset)
{
    std::string path = scratch / "garbage.exe";
    ArchiveWriter writer;
    writer.Open(path);
    std::string garbage = RandomBytes(100, 7);
    writer.AppendRaw(garbage.data(), garbage.size());
    ArchiveTrailer trailer;
    trailer.nScriptOffset = nScriptOffset;
    trailer.nIntroOffset = nIntroOffset;
    trailer.nUninstallOffset = 0x7FFFFFFF;
    trailer.nSpannedOffset = 3;
    trailer.nSpannedParts = -9;
    writer.WriteTrailer(trailer);
    writer.Close();
    return path;
}

SetupSummary Untouched()
{
    SetupSummary summary;
    summary.strTitle = "untouched title";
    summary.strIntro = "untouched intro";
    summary.strTargetFolder = "untouched folder";
    return summary;
}


}  // namespace

TEST(SetupArchive, OnlyTheMagicDecidesAndTheRecordIsAlwaysFilled)
{
    ScratchFolder scratch;
    ArchiveTrailer written;
    written.nUninstallOffset = 1;
    written.nIntroOffset = -2;
    written.nScriptOffset = 3;
    written.nSpannedOffset = 4;
    written.nSpannedParts = 5;
    unsigned char bytes[kArchiveTrailerSize];

    // Exactly 24 bytes with the magic: present, whatever the offsets say.
    written.dwMagic = kArchiveTrailerMagic;
    EncodeArchiveTrailer(written, bytes);
    WriteFileBytes(scratch / "good.exe", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    CRunReport report;
    CSetupArchive setup(report);
    ArchiveTrailer read;
    EXPECT_TRUE(setup.Open((scratch / "good.exe").c_str(), &read));
    EXPECT_EQ(read.nIntroOffset, -2);
    EXPECT_EQ(read.nSpannedParts, 5);

    written.dwMagic = kArchiveTrailerMagic + 1;
    EncodeArchiveTrailer(written, bytes);
    WriteFileBytes(scratch / "bad.exe", "prefix" + std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    ArchiveTrailer wrong;
    EXPECT_FALSE(setup.Open((scratch / "bad.exe").c_str(), &wrong));
    EXPECT_EQ(wrong.nScriptOffset, 3);
    EXPECT_EQ(wrong.dwMagic, kArchiveTrailerMagic + 1);

    EXPECT_FALSE(setup.Open((scratch / "missing.exe").c_str(), &read));
}

TEST(LoadScript, ArchiveTooShortOrMissingCreatesNothing)
{
    ScratchFolder scratch;
    std::vector<std::string> before = TempFolderNames();
    // The last four of 23 bytes are the trailer magic; the file is still too short.
    std::string shortFile(19, 'x');
    shortFile += std::string("\x42\x3A\x02\x00", 4);
    WriteFileBytes(scratch / "short.exe", shortFile);

    for (const char* name : {"short.exe", "missing.exe"}) {
        SCOPED_TRACE(name);
        CInstaller installer;
        SetupSummary summary = Untouched();
        EXPECT_FALSE(installer.LoadScript((scratch / name).c_str(), &summary));
        EXPECT_EQ(summary.strTitle, "untouched title");
        EXPECT_EQ(summary.strIntro, "untouched intro");
        EXPECT_EQ(summary.strTargetFolder, "untouched folder");
        EXPECT_EQ(TempFolderNames(), before);
    }
}

TEST(LoadScript, FolderCodeDecidesAndTextsAreReadFirst)
{
    struct Case {
        const char* name;
        std::string script;
        std::string intro;
        bool bResult;
        const char* title;
        const char* intro1;
        const char* targetFolder;  // untouched when the load fails
    };
    const Case cases[] = {
        {"code missing", "[Setup]\r\nTitle=Acme Editor\r\nTargetPath=Acme\r\n", "Welcome", false,
         "Acme Editor", "Welcome", "untouched folder"},
        {"code -1", "[Setup]\r\nTitle=Acme\r\nTargetFolder=-1\r\n", "Hi\r\n", false, "Acme", "Hi",
         "untouched folder"},
        {"fixed folder", "[Setup]\r\nTitle=Acme\r\nTargetFolder=3\r\nTargetPath=Acme Editor\r\n", "Hi", true,
         "Acme", "Hi", "C:\\Program Files\\Acme Editor\\"},
        {"unknown code", "[Setup]\r\nTargetFolder=42\r\nTargetPath=Acme\r\n", "", true, "", "", "Acme\\"},
        {"multi-line intro", "[Setup]\r\nTitle=T\r\nTargetFolder=0\r\n", "First line\r\nSecond line\nThird", true,
         "T", "First line", "\\"},
        {"empty script", "", "Hi", false, "", "Hi", "untouched folder"},
        // More entries than a script can hold: damaged, whatever else the script says.
        {"entry count beyond the bound", "[Setup]\r\nTitle=Acme\r\nTargetFolder=0\r\nEntries=2147483647\r\n", "Hi",
         false, "Acme", "Hi", "untouched folder"},
        {"entry count at the bound",
         "[Setup]\r\nTitle=Acme\r\nTargetFolder=0\r\nEntries=" + std::to_string(kMaxEntryCount) + "\r\n", "Hi", true,
         "Acme", "Hi", "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        std::string setup = WriteSetupProgram(scratch, c.script, c.intro);
        std::vector<std::string> before = TempFolderNames();
        CInstaller installer;
        SetupSummary summary = Untouched();
        EXPECT_EQ(installer.LoadScript(setup.c_str(), &summary), c.bResult);
        EXPECT_EQ(summary.strTitle, c.title);
        EXPECT_EQ(summary.strIntro, c.intro1);
        EXPECT_EQ(summary.strTargetFolder, c.targetFolder);
        // Script and intro are read into memory: nothing is written to the temporary folder.
        EXPECT_EQ(TempFolderNames(), before);
    }
}

// The script's values as the profile functions would read them: a text of at most 511 characters,
// a flag set by a number of 1 or more and cleared by 0, a negative number or a missing key.
TEST(LoadScript, ValuesReadAsTheProfileFunctionsReadThem)
{
    const std::string longTitle(600, 'x');
    struct Case {
        const char* name;
        std::string lines;
        std::string title;
        bool bChooseFolder;
    };
    const Case cases[] = {
        {"flag 1", "ChooseFolder=1\r\n", "", true},
        {"flag 5", "ChooseFolder=5\r\n", "", true},
        {"flag 2 before text", "ChooseFolder=2x\r\n", "", true},
        {"flag 0", "ChooseFolder=0\r\n", "", false},
        {"flag -3", "ChooseFolder=-3\r\n", "", false},
        {"flag without a number", "ChooseFolder=yes\r\n", "", false},
        {"flag missing", "", "", false},
        {"title of 600 characters", "Title=" + longTitle + "\r\n", longTitle.substr(0, 511), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        std::string setup = WriteSetupProgram(scratch, "[Setup]\r\nTargetFolder=0\r\n" + c.lines, "Hi");
        CInstaller installer;
        SetupSummary summary;
        ASSERT_TRUE(installer.LoadScript(setup.c_str(), &summary));
        EXPECT_EQ(summary.strTitle, c.title.c_str());
        EXPECT_EQ(summary.bChooseFolder, c.bChooseFolder);
    }
}

// A script with a byte order mark is read as Unicode, its intro as UTF-8 beside it; one without
// (as earlier builders wrote them) in the ANSI code page. Texts come out as UTF-8.
TEST(LoadScript, TextsInUnicodeOrInTheAnsiCodePage)
{
    ASSERT_EQ(GetACP(), 1252u) << "the cases without a mark are written in code page 1252";
    struct Case {
        const char* name;
        std::string script;
        std::string intro;
        const char* title;
        const char* intro1;
        const char* targetFolder;
    };
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[Setup]\r\nTitle=Café Ωμέγα Привет 日本 😀\r\nTargetFolder=3\r\nTargetPath=Ωμέγα 日本\r\n",
         "Добро пожаловать 😀", "Café Ωμέγα Привет 日本 😀", "Добро пожаловать 😀", "C:\\Program Files\\Ωμέγα 日本\\"},
        {"UTF-16 mark", "\xFF\xFE[\0S\0e\0t\0u\0p\0]\0\n\0T\0i\0t\0l\0e\0=\0\xA9\x03\x1F\x04\n\0"
                        "T\0a\0r\0g\0e\0t\0F\0o\0l\0d\0e\0r\0=\0\x30\0"s,
         "Ωμέγα", "ΩП", "Ωμέγα", "\\"},
        {"no mark: code page 1252", "[Setup]\r\nTitle=Caf\xE9 \x80\r\nTargetFolder=3\r\nTargetPath=Gr\xF6\xDF" "e\r\n",
         "Willkommen in Gr\xF6\xDF" "e", "Café €", "Willkommen in Größe", "C:\\Program Files\\Größe\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        std::string setup = WriteSetupProgram(scratch, c.script, c.intro);
        CInstaller installer;
        SetupSummary summary = Untouched();
        EXPECT_TRUE(installer.LoadScript(setup.c_str(), &summary));
        EXPECT_EQ(summary.strTitle, c.title);
        EXPECT_EQ(summary.strIntro, c.intro1);
        EXPECT_EQ(summary.strTargetFolder, c.targetFolder);
    }
}

TEST(LoadScript, TrailerMagicWithGarbageOffsetsFailsAtTheFolderCode)
{
    ScratchFolder scratch;
    // Offsets past the end and into bytes without an entry magic.
    std::string setup = WriteTrailerOnly(scratch, 0x7FFFFF00, 40);
    std::vector<std::string> before = TempFolderNames();
    CInstaller installer;
    SetupSummary summary = Untouched();
    EXPECT_FALSE(installer.LoadScript(setup.c_str(), &summary));
    EXPECT_EQ(summary.strTitle, "");
    EXPECT_EQ(summary.strIntro, "");
    EXPECT_EQ(summary.strTargetFolder, "untouched folder");
    EXPECT_EQ(TempFolderNames(), before);
}

TEST(LoadScript, NegativeOffsetIsAFileErrorAndLeavesNothingBehind)
{
    // A negative offset passes the entry reader's bound test and the seek fails; the load ends
    // with the error of the setup program's file, not as an unusable script.
    ScratchFolder scratch;
    std::vector<std::string> before = TempFolderNames();
    for (auto offsets : {std::pair<int32_t, int32_t>{-5, 40}, std::pair<int32_t, int32_t>{40, -5}}) {
        std::string setup = WriteTrailerOnly(scratch, offsets.first, offsets.second);
        CInstaller installer;
        SetupSummary summary;
        EXPECT_FALSE(installer.LoadScript(setup.c_str(), &summary));
        EXPECT_NE(installer.GetFileError().Find("A seek failed in"), -1) << installer.GetFileError().c_str();
        EXPECT_NE(installer.GetFileError().Find(setup.c_str()), -1) << installer.GetFileError().c_str();
        EXPECT_EQ(installer.GetFailure(), RunFailure::other);
        EXPECT_EQ(TempFolderNames(), before);
    }
}

TEST(LoadScript, NeedsNoTemporaryFolderAtAll)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, "[Setup]\r\nTitle=Acme\r\nTargetFolder=1\r\n", "Welcome");
    // A temporary folder that does not exist: nothing of the load may depend on writing there.
    char previousTmp[MAX_PATH] = "", previousTemp[MAX_PATH] = "";
    GetEnvironmentVariableA("TMP", previousTmp, MAX_PATH);
    GetEnvironmentVariableA("TEMP", previousTemp, MAX_PATH);
    std::string missing = scratch / "no such folder\\";
    SetEnvironmentVariableA("TMP", missing.c_str());
    SetEnvironmentVariableA("TEMP", missing.c_str());
    CInstaller installer;
    SetupSummary summary = Untouched();
    bool bResult = installer.LoadScript(setup.c_str(), &summary);
    SetEnvironmentVariableA("TMP", previousTmp);
    SetEnvironmentVariableA("TEMP", previousTemp);
    EXPECT_TRUE(bResult);
    EXPECT_EQ(summary.strTitle, "Acme");
    EXPECT_EQ(summary.strIntro, "Welcome");
    EXPECT_EQ(summary.strTargetFolder, GetWindowsFolder());
    EXPECT_FALSE(FolderExists(missing));
}

TEST(LoadScript, TheSetupProgramStaysHeldAgainstWritingRenamingAndDeleting)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, "[Setup]\r\nTitle=Acme\r\nTargetFolder=1\r\n", "Welcome");
    std::string moved = scratch / "moved.exe";
    {
        CInstaller installer;
        SetupSummary summary;
        ASSERT_TRUE(installer.LoadScript(setup.c_str(), &summary));
        HANDLE hWrite = CreateFileA(setup.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(hWrite, INVALID_HANDLE_VALUE);
        if (hWrite != INVALID_HANDLE_VALUE)
            CloseHandle(hWrite);
        EXPECT_FALSE(MoveFileA(setup.c_str(), moved.c_str()));
        EXPECT_FALSE(DeleteFileA(setup.c_str()));
        EXPECT_TRUE(FileExists(setup));
    }
    // Released with the installer.
    EXPECT_TRUE(MoveFileA(setup.c_str(), moved.c_str()));
}

TEST(InstallerObject, ReadsItsScriptFromMemoryAndNumbersEntriesFromOne)
{
    TestInstaller installer;
    EXPECT_EQ(installer.GetEntryCount(), 0);
    installer.SetScript("[Setup]\r\nEntries=12\r\n");
    EXPECT_EQ(installer.GetEntryCount(), 12);
    EXPECT_EQ(installer.GetEntrySection(1), "Entry0");
    EXPECT_EQ(installer.GetEntrySection(12), "Entry11");
    // A count no script can hold gives no entries: no loop of the run walks it, and the count
    // plus the progress bar's steps stays an int.
    installer.SetScript("[Setup]\r\nEntries=2147483647\r\n");
    EXPECT_EQ(installer.GetEntryCount(), 0);
    installer.SetScript("[Setup]\r\nEntries=" + std::to_string(kMaxEntryCount) + "\r\n");
    EXPECT_EQ(installer.GetEntryCount(), kMaxEntryCount);
}
