// Files that cannot be written: told with the file and the reason, Retry and Cancel, the old file
// left alone; and the free space of the destination drives checked before anything is written.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/archive_entries.h"
#include "archive/content_crc.h"
#include "framework/system_error_text.h"
#include "res/resource.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/folder_listing.h"
#include "support/win32/modal_driver.h"

namespace {

std::string Shown(const std::vector<SeenWindow>& seen)
{
    std::string all;
    for (const SeenWindow& window : seen)
        for (const std::string& text : window.texts)
            all += text + "\n";
    return all;
}

// A data archive with one stored entry "alpha" at offset 0.
struct DataArchive {
    ScratchFolder& scratch;
    std::string path = scratch / "data.arc";
    CFile file;
    explicit DataArchive(ScratchFolder& folder) : scratch(folder)
    {
        ArchiveWriter writer;
        writer.Open(path);
        AppendStored(writer, "alpha", 5);
        writer.Close();
        file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    }
};

}  // namespace

TEST(WriteFailure, TheFileAndTheReasonAreToldAndCancelLeavesWhatWasThere)
{
    struct Case {
        const char* name;
        std::string fileLine;    // File= and Offset= of the entry
        const char* existing;    // content of a read-only file already at the target, or null
        std::string reason;      // what the message must say besides the file
    };
    const Case cases[] = {
        {"a damaged entry", "File=a.txt\r\nOffset=3\r\n", nullptr, ResourceString(IDS_FILE_DAMAGED)},
        {"a read-only file in the way", "File=a.txt\r\nOffset=0\r\n", "old", SystemErrorText(ERROR_ACCESS_DENIED).str()},
        {"no file name: the target is the folder", "Offset=0\r\n", nullptr, ""},
        {"content whose sum is not the one recorded", "File=a.txt\r\nOffset=0\r\nCRC=0BADF00D\r\n", "old",
         ResourceString(IDS_FILE_DAMAGED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        DataArchive data(scratch);
        ScriptedInstaller fixture("Entries=1\r\n[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "app\r\n" +
                                  c.fileLine);
        std::string target = scratch / "app\\a.txt";
        if (c.existing) {
            CreateDirectoryA((scratch / "app").c_str(), nullptr);
            WriteFileBytes(target, c.existing);
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        ModalDriver driver({Press(IDCANCEL)});
        EXPECT_FALSE(fixture.installer.InstallEntry("Entry0", WholeArchive(data.file)));
        ASSERT_EQ(driver.Seen().size(), 1u);
        std::string message = Shown(driver.Seen());
        EXPECT_NE(message.find(ResourceString(IDS_FILE_NOT_WRITTEN)), std::string::npos) << message;
        EXPECT_NE(message.find(scratch.Path() + "app\\"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        if (c.existing) {
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(ReadFileBytes(target), c.existing);
        } else {
            EXPECT_FALSE(FileExists(target));
        }
        EXPECT_EQ(NamesMatching(scratch / "app\\~*"), std::vector<std::string>{}) << "no temporary file is left";
        EXPECT_EQ(ReadIniLines(fixture.log), std::vector<std::string>{}) << "nothing the run gave up on is logged";
        EXPECT_TRUE(fixture.installer.m_installedFiles.empty());
    }
}

TEST(WriteFailure, ContentThatMatchesItsRecordedSumInstallsWithoutAWord)
{
    ScratchFolder scratch;
    DataArchive data(scratch);
    char crc[kCrcTextLength + 1];
    FormatCrc32(UpdateCrc32(0, "alpha", 5), crc);
    ScriptedInstaller fixture("Entries=1\r\n[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() +
                              "app\r\nFile=a.txt\r\nOffset=0\r\nCRC=" + crc + "\r\n");
    ModalDriver driver({});
    EXPECT_TRUE(fixture.installer.InstallEntry("Entry0", WholeArchive(data.file)));
    EXPECT_EQ(driver.Seen().size(), 0u);
    EXPECT_EQ(ReadFileBytes(scratch / "app\\a.txt"), "alpha");
}

TEST(WriteFailure, RetryAfterTheCauseIsGoneInstallsTheFile)
{
    ScratchFolder scratch;
    DataArchive data(scratch);
    ScriptedInstaller fixture("Entries=1\r\n[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() +
                              "app\r\nFile=a.txt\r\nOffset=0\r\n");
    std::string target = scratch / "app\\a.txt";
    CreateDirectoryA((scratch / "app").c_str(), nullptr);
    WriteFileBytes(target, "old");
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    ModalDriver driver({ModalStep{[&](HWND hDlg) {
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        PressButton(hDlg, IDRETRY);
    }}});
    EXPECT_TRUE(fixture.installer.InstallEntry("Entry0", WholeArchive(data.file)));
    EXPECT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(ReadFileBytes(target), "alpha");
    EXPECT_EQ(ReadIniLines(fixture.log), std::vector<std::string>{"Files|" + target + "=1"});
}

TEST(FreeSpace, TooLittleIsToldWithTheDriveTheSpaceNeededAndTheSpaceFree)
{
    ScratchFolder scratch;
    // One entry whose header claims 2 GiB: 300 file entries of it need 600 GiB on the drive.
    std::string path = scratch / "data.arc";
    ArchiveWriter writer;
    writer.Open(path);
    ArchiveEntryHeader header;
    header.dwMagic = kArchiveEntryMagic;
    header.dwCompressed = 1;
    header.nUncompressedSize = 0x7FFFFFFF;
    header.nStoredSize = 4;
    writer.AppendEntry(header, "zzzz", 4);
    writer.Close();
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    auto script = [&](int nEntries) {
        std::string text = "Entries=" + std::to_string(nEntries) + "\r\n";
        for (int i = 0; i < nEntries; ++i)
            text += "[Entry" + std::to_string(i) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "app\r\nFile=f" +
                    std::to_string(i) + "\r\nOffset=0\r\n";
        return text;
    };

    ScriptedInstaller fits(script(1));
    {
        ModalDriver driver({});
        EXPECT_TRUE(fits.installer.CheckFreeSpace(WholeArchive(file)));
        EXPECT_EQ(driver.Seen().size(), 0u);
    }
    ScriptedInstaller tooBig(script(300));
    ModalDriver driver({Press(IDRETRY), Press(IDCANCEL)});
    EXPECT_FALSE(tooBig.installer.CheckFreeSpace(WholeArchive(file)));
    ASSERT_EQ(driver.Seen().size(), 2u) << "asked again after Retry";
    std::string message = Shown(driver.Seen());
    EXPECT_NE(message.find("drive " + scratch.Path().substr(0, 3)), std::string::npos) << message;
    EXPECT_NE(message.find("Needed: 600.0 GB"), std::string::npos) << message;
    EXPECT_NE(message.find("Free: "), std::string::npos) << message;
    EXPECT_FALSE(FolderExists(scratch / "app\\"));
}
