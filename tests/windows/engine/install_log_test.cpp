// The installation log: choosing its name and recording what a run creates.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include "engine/engine_literals.h"
#include "framework/wide_text.h"
#include "install_log/install_log.h"
#include "install_log/log_recorder.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

std::string LogName(int i)
{
    CString name;
    name.Format(kLogFileFormat, GetWindowsFolder().c_str(), i);
    return name.c_str();
}

// The first number from nFrom on whose log name is free in the Windows folder right now (logs
// that other runs left in the prefix may leave gaps).
int FirstFreeLogNumber(int nFrom = 0)
{
    int i = nFrom;
    while (GetFileAttributesA(LogName(i).c_str()) != INVALID_FILE_ATTRIBUTES)
        ++i;
    return i;
}

}  // namespace

TEST(AssignLogFile, TakesTheFirstNameThatNoFileOrFolderHoldsAndCreatesNothing)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;

    int k = FirstFreeLogNumber();
    WriteFileBytes(LogName(k), "[Files]\r\n");
    int nFolder = FirstFreeLogNumber(k + 1);
    ASSERT_TRUE(CreateDirectoryA(LogName(nFolder).c_str(), nullptr));

    CString chosen = installer.AssignLogFile();
    EXPECT_EQ(chosen, LogName(FirstFreeLogNumber(nFolder + 1)).c_str());
    EXPECT_FALSE(FileExists(chosen.c_str()));
    EXPECT_EQ(installer.m_strLogPath, chosen);

    // A name freed later is taken again by the next run.
    DeleteFileA(LogName(k).c_str());
    EXPECT_EQ(installer.AssignLogFile(), LogName(k).c_str());
    EXPECT_EQ(installer.m_strLogPath, LogName(k).c_str());
    EXPECT_FALSE(FileExists(LogName(k)));

    RemoveDirectoryA(LogName(nFolder).c_str());
}

TEST(RecordInstalledItem, OneSectionPerKindOneLinePerPathEachRecordOnDisk)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;
    const std::string& log = fixture.log;

    const std::string folder = "C:\\Program Files\\Acme\\";
    installer.RecordInstalledItem(kLogKindFolder, folder.c_str());
    // On disk as soon as the call returns, without any flush by the caller.
    EXPECT_EQ(ReadIniLines(log), std::vector<std::string>{"Folders|" + folder + "=1"});

    installer.RecordInstalledItem(kLogKindFile, (folder + "acme.exe").c_str());
    installer.RecordInstalledItem(kLogKindShortcut, "C:\\Menu\\Acme.lnk");
    installer.RecordInstalledItem(kLogKindFolder, folder.c_str());  // the same folder again
    installer.RecordInstalledItem(0, "C:\\kind0");
    installer.RecordInstalledItem(kLogKindRegistry,
                                  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Acme");
    installer.RecordInstalledItem(kLogKindRegistry + 1, "C:\\kind5");
    installer.RecordInstalledItem(kLogKindFile, kDefaultLogPath);

    std::vector<std::string> expected = {
        "Files|" + folder + "acme.exe=1",
        "Folders|" + folder + "=1",
        "Registry|HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Acme=1",
        "Shortcuts|C:\\Menu\\Acme.lnk=1",
    };
    EXPECT_EQ(SortedIniLines(log), expected);
}

TEST(RecordInstalledItem, WritesNothingForUnknownKindsOrTheDefaultLogPathItem)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;
    const std::string& log = fixture.log;

    installer.RecordInstalledItem(0, "C:\\a");
    installer.RecordInstalledItem(-3, "C:\\b");
    installer.RecordInstalledItem(5, "C:\\c");
    for (int nKind : {kLogKindFile, kLogKindShortcut, kLogKindFolder})
        installer.RecordInstalledItem(nKind, kDefaultLogPath);
    EXPECT_FALSE(FileExists(log));
}

TEST(RecordInstalledItem, WithoutAssignedLogNothingIsWrittenAnywhere)
{
    TestInstaller installer;
    installer.SetScript("[Setup]\r\nTitle=Acme\r\n");

    std::string winIni = std::string(GetWindowsFolder().c_str()) + "win.ini";
    std::string before = FileExists(winIni) ? ReadFileBytes(winIni) : "";
    installer.RecordInstalledItem(kLogKindFolder, "C:\\Program Files\\Acme\\");
    installer.RecordInstalledItem(kLogKindFile, "acme.exe");

    std::string after = FileExists(winIni) ? ReadFileBytes(winIni) : "";
    EXPECT_EQ(after, before);
    // Nor in a file that the profile functions place in the Windows folder by its bare name.
    EXPECT_FALSE(FileExists(std::string(GetWindowsFolder().c_str()) + kDefaultLogPath));
    // The profile functions' view of win.ini holds no such section either.
    char buffer[64] = "";
    GetProfileStringA(kLogSectionFolders, "C:\\Program Files\\Acme\\", "absent", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "absent");
}

TEST(LogRecorder, WritesTheBytesTheProfileFunctionsWriteForTheSameRecords)
{
    ScratchFolder scratch;
    std::string byProfile = scratch / "profile.log";
    const std::vector<std::pair<int, std::string>> records = {
        {kLogKindFolder, "C:\\Program Files\\Acme\\"},
        {kLogKindShortcut, "C:\\Menu\\Acme\\Uninstall Acme.lnk"},
        {kLogKindFolder, "C:\\Menu\\Acme\\"},
        {kLogKindFile, "C:\\Program Files\\Acme\\acme.exe"},
        {kLogKindFolder, "c:\\program files\\ACME\\"},        // the same folder in other letters
        {kLogKindFile, "C:\\Program Files\\Acme\\bin\\tool.dll"},
        {kLogKindFile, "C:\\PROGRAM FILES\\ACME\\ACME.EXE"},  // the same file again
        {kLogKindShortcut, "C:\\Users\\Desktop\\Acme.lnk"},
    };
    CLogRecorder recorder;
    for (const auto& [nKind, path] : records) {
        const char* section = nKind == kLogKindFolder ? kLogSectionFolders
                              : nKind == kLogKindFile ? kLogSectionFiles : kLogSectionShortcuts;
        WritePrivateProfileStringA(section, path.c_str(), kLogValue, byProfile.c_str());
        recorder.Add(nKind, path.c_str());
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, byProfile.c_str());
    std::string byRecorder = scratch / "recorder.log";
    ASSERT_TRUE(recorder.Write(byRecorder.c_str()));
    EXPECT_EQ(ReadFileBytes(byRecorder), ReadFileBytes(byProfile));
    EXPECT_EQ(recorder.Count(), 6u);

    // A record taken back is gone from the file; a section left empty goes with it.
    EXPECT_TRUE(recorder.Remove(kLogKindShortcut, "c:\\users\\desktop\\acme.lnk"));
    EXPECT_TRUE(recorder.Remove(kLogKindShortcut, "C:\\Menu\\Acme\\Uninstall Acme.lnk"));
    EXPECT_FALSE(recorder.Remove(kLogKindShortcut, "C:\\Menu\\Acme\\Uninstall Acme.lnk"));
    ASSERT_TRUE(recorder.Write(byRecorder.c_str()));
    EXPECT_EQ(ReadFileBytes(byRecorder), "[Folders]\r\nC:\\Program Files\\Acme\\=1\r\nC:\\Menu\\Acme\\=1\r\n"
                                         "[Files]\r\nC:\\Program Files\\Acme\\acme.exe=1\r\n"
                                         "C:\\Program Files\\Acme\\bin\\tool.dll=1\r\n");
}

TEST(LogRecorder, ADigestFollowsItsFileIsReplacedByALaterOneAndLeavesWithIt)
{
    ScratchFolder scratch;
    const std::string byProfile = scratch / "profile.log";
    const std::string byRecorder = scratch / "recorder.log";
    const std::string a = "C:\\Acme\\a.exe", b = "C:\\Acme\\b.txt", c = "C:\\Acme\\c.dll";
    CLogRecorder recorder;
    recorder.Add(kLogKindFolder, "C:\\Acme\\");
    EXPECT_TRUE(recorder.Add(kLogKindFile, a.c_str(), "CRC32:0000000A"));
    EXPECT_TRUE(recorder.Add(kLogKindFile, b.c_str()));
    EXPECT_TRUE(recorder.Add(kLogKindFile, c.c_str(), "CRC32:0000000C"));
    // A later entry of the same name: the file stays recorded once, with the later digest.
    EXPECT_FALSE(recorder.Add(kLogKindFile, "c:\\acme\\A.EXE", "SHA256:aa"));
    EXPECT_TRUE(recorder.Remove(kLogKindFile, c.c_str()));
    EXPECT_EQ(recorder.Count(), 3u);

    WritePrivateProfileStringA(kLogSectionFolders, "C:\\Acme\\", kLogValue, byProfile.c_str());
    WritePrivateProfileStringA(kLogSectionFiles, a.c_str(), kLogValue, byProfile.c_str());
    WritePrivateProfileStringA(kLogSectionFiles, b.c_str(), kLogValue, byProfile.c_str());
    WritePrivateProfileStringA(kLogSectionDigests, a.c_str(), "SHA256:aa", byProfile.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, byProfile.c_str());
    ASSERT_TRUE(recorder.Write(byRecorder.c_str()));
    EXPECT_EQ(ReadFileBytes(byRecorder), ReadFileBytes(byProfile));

    CInstallLog log;
    ASSERT_EQ(log.Read(byRecorder.c_str()), CInstallLog::logRead);
    ASSERT_EQ(log.GetFiles().size(), 2u);
    EXPECT_EQ(log.GetDigests(), (std::vector<CString>{"SHA256:aa", ""}));
}

// A run's worth of records, with files taken back, added again and given new digests: the file
// holds what a plain model of the rules holds, in ASCII or, with one path that is not, in UTF-16.
TEST(LogRecorder, ManyRecordsKeepTheirOrderAndDigests)
{
    ScratchFolder scratch;
    for (const char* extra : {"", "C:\\Acme\\\xC3\xA9t\xC3\xA9.txt"}) {
        SCOPED_TRACE(extra);
        CLogRecorder recorder;
        // The model: files in the order of their (latest) record, each with its digest.
        std::vector<std::pair<std::string, std::string>> files;
        auto add = [&](const std::string& path, const std::string& digest) {
            const bool bNew = recorder.Add(kLogKindFile, path.c_str(), digest.c_str());
            auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == path; });
            EXPECT_EQ(bNew, it == files.end()) << path;
            if (it == files.end())
                files.emplace_back(path, digest);
            else if (!digest.empty())
                it->second = digest;
        };
        auto remove = [&](const std::string& path) {
            EXPECT_TRUE(recorder.Remove(kLogKindFile, path.c_str())) << path;
            files.erase(std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == path; }));
        };
        // Folders are held once for their files: one spelled in other letters keeps its spelling.
        auto path = [](int i) {
            return std::string(i % 3 ? "C:\\Program Files\\Acme\\data\\" : "C:\\PROGRAM FILES\\acme\\Data\\") +
                   "file" + std::to_string(i) + ".bin";
        };
        // SHA-256 digests are held in their 32 bytes: only those spelled as the setup program
        // spells them (lowercase), others as written.
        auto digest = [](int i) {
            char text[80];
            if (i % 5 == 1 || i % 5 == 2) {
                std::snprintf(text, sizeof text, "SHA256:%064x", i * 2654435761u);
                if (i % 5 == 2)
                    text[7 + 63 - (i % 8)] = 'A';
            } else {
                std::snprintf(text, sizeof text, "CRC32:%08X", i);
            }
            return std::string(i % 5 == 0 ? "" : text);
        };
        for (int i = 0; i < 3000; ++i)
            add(path(i), digest(i));
        if (*extra)
            add(extra, "CRC32:00000001");
        for (int i = 0; i < 3000; i += 7)
            remove(path(i));
        for (int i = 0; i < 3000; i += 14)
            add(path(i), "SHA256:again");  // taken back, then recorded anew: at the end
        for (int i = 1; i < 3000; i += 10)
            if (i % 7 != 0)
                add(path(i), "SHA256:later");  // a later entry of the same name: in its place
        EXPECT_FALSE(recorder.Remove(kLogKindFile, "C:\\nowhere"));
        EXPECT_EQ(recorder.Count(), files.size());

        std::string expected = "[Files]\r\n", digests = "[Digests]\r\n";
        for (const auto& [file, fileDigest] : files) {
            expected += file + "=1\r\n";
            if (!fileDigest.empty())
                digests += file + "=" + fileDigest + "\r\n";
        }
        expected += digests;
        if (*extra) {
            const std::wstring wide = WideFromUtf8(expected);
            expected = "\xFF\xFE";
            for (wchar_t unit : wide)
                expected += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        }
        const std::string logPath = scratch / "many.log";
        ASSERT_TRUE(recorder.Write(logPath.c_str()));
        EXPECT_EQ(ReadFileBytes(logPath), expected);
        EXPECT_EQ(recorder.Text(), expected);
        CInstallLog log;
        ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);
        EXPECT_EQ(log.GetFiles().size(), files.size());
    }
}

// A digest first given with a later entry of another case keeps that entry's spelling, as the
// profile functions keep the name a key was first written with.
TEST(LogRecorder, ADigestGivenLaterKeepsItsOwnSpelling)
{
    ScratchFolder scratch;
    const std::string byProfile = scratch / "profile.log", byRecorder = scratch / "recorder.log";
    CLogRecorder recorder;
    EXPECT_TRUE(recorder.Add(kLogKindFile, "C:\\Acme\\a.txt"));
    EXPECT_FALSE(recorder.Add(kLogKindFile, "c:\\acme\\A.TXT", "CRC32:00000001"));
    EXPECT_FALSE(recorder.Add(kLogKindFile, "C:\\ACME\\a.txt", "CRC32:00000002"));
    WritePrivateProfileStringA(kLogSectionFiles, "C:\\Acme\\a.txt", kLogValue, byProfile.c_str());
    WritePrivateProfileStringA(kLogSectionDigests, "c:\\acme\\A.TXT", "CRC32:00000001", byProfile.c_str());
    WritePrivateProfileStringA(kLogSectionDigests, "C:\\ACME\\a.txt", "CRC32:00000002", byProfile.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, byProfile.c_str());
    ASSERT_TRUE(recorder.Write(byRecorder.c_str()));
    EXPECT_EQ(ReadFileBytes(byRecorder), ReadFileBytes(byProfile));
}

TEST(RecordsAhead, TheComingFileEntriesAreOnDiskBeforeTheirFilesAndTakenBackWhenNeverReached)
{
    // Entries 1, 3 and 4 are file entries the run will reach; 2 is one the log leaves out;
    // 5 is a shortcut, which ends the batch (the run may stop there).
    std::string entries;
    auto file = [&](int n, const std::string& name, const std::string& extra) {
        entries += "[Entry" + std::to_string(n - 1) + "]\r\nKind=1\r\nFolder=0\r\nPath=C:\\Acme\r\nFile=" + name +
                   "\r\nOffset=0\r\n" + extra;
    };
    file(1, "a.txt", "");
    file(2, "quiet.txt", "Log=0\r\n");
    file(3, "b.txt", "");
    file(4, "c.txt", "");
    entries += "[Entry4]\r\nKind=2\r\nFolder=0\r\nPath=C:\\Menu\r\nTarget=a.txt\r\n";
    file(6, "d.txt", "");
    ScriptedInstaller fixture("Entries=6\r\n" + entries);
    TestInstaller& installer = fixture.installer;

    EXPECT_EQ(installer.WriteFileRecordsAhead(1), 5);
    EXPECT_EQ(ReadIniLines(fixture.log),
              (std::vector<std::string>{"Files|C:\\Acme\\a.txt=1", "Files|C:\\Acme\\b.txt=1", "Files|C:\\Acme\\c.txt=1"}));
    // The run stopped after entry 3: entry 4 was never reached, its record goes.
    installer.TakeBackRecordsAhead(3);
    EXPECT_EQ(ReadIniLines(fixture.log), (std::vector<std::string>{"Files|C:\\Acme\\a.txt=1", "Files|C:\\Acme\\b.txt=1"}));
    // A record the run makes itself for a file written ahead is not written twice.
    installer.RecordInstalledItem(kLogKindFile, "C:\\ACME\\A.TXT");
    EXPECT_EQ(ReadIniLines(fixture.log).size(), 2u);
    // A batch starting at a shortcut holds nothing and moves on by one.
    EXPECT_EQ(installer.WriteFileRecordsAhead(5), 6);
}

TEST(RecordsAhead, BatchesGrowWithTheLog)
{
    std::string entries;
    for (int i = 0; i < 300; ++i)
        entries += "[Entry" + std::to_string(i) + "]\r\nKind=1\r\nFolder=0\r\nPath=C:\\Acme\r\nFile=f" +
                   std::to_string(i) + "\r\nOffset=0\r\n";
    ScriptedInstaller fixture("Entries=300\r\n" + entries);
    TestInstaller& installer = fixture.installer;
    // 64 at first, then as many as are recorded: 64, 128, then the rest.
    EXPECT_EQ(installer.WriteFileRecordsAhead(1), 65);
    EXPECT_EQ(installer.WriteFileRecordsAhead(65), 129);
    EXPECT_EQ(installer.WriteFileRecordsAhead(129), 257);
    EXPECT_EQ(installer.WriteFileRecordsAhead(257), 301);
    EXPECT_EQ(ReadIniLines(fixture.log).size(), 300u);
}
