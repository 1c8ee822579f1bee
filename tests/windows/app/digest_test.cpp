// What a signed setup program installs is what its script's digests say: a file, a volume or an
// uninstaller whose bytes differ is refused even when its CRC-32 was made to match, and a
// program file put in place of the running one is not read at all. A file whose sum fails is
// refused alike where the first files of a run are written one after another and where later
// files wait for their renames on a thread of their own.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "archive/content_crc.h"
#include "archive/sha256.h"
#include "engine/commit_queue.h"
#include "framework/running_image.h"
#include "script/folders.h"
#include "run_leftovers.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/setup_program.h"
#include "support/win32/folder_listing.h"
#include "support/win32/modal_driver.h"

namespace {

// A file entry whose CRC= is that of crcOf and whose SHA256= is that of digestOf; without a
// SHA256= key unless bDigest.
std::string Entry(int n, const std::string& folder, const std::string& name, int nOffset, const std::string& crcOf,
                  const std::string& digestOf, bool bDigest = true)
{
    return "[Entry" + std::to_string(n) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + folder + "\r\nFile=" + name +
           "\r\nOffset=" + std::to_string(nOffset) + "\r\nCRC=" + CrcText(crcOf) + "\r\n" +
           (bDigest ? "SHA256=" + DigestText(digestOf) + "\r\n" : std::string());
}

// The files and folders in folder, without "." and "..".
std::vector<std::string> FolderContent(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : NamesMatching(folder + "\\*"))
        if (name != "." && name != "..")
            names.push_back(name);
    return names;
}

std::string Script(const ScratchFolder& scratch, const std::string& mainKeys, const std::string& entries, int nEntries)
{
    return "[Setup]\r\nTitle=Signed\r\nTargetFolder=0\r\nTargetPath=" + scratch.Path() +
           "dest\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nEntries=" +
           std::to_string(nEntries) + "\r\n" + mainKeys + entries;
}

int RunSilentlyWith(const std::string& setup, bool bRunningImage)
{
    ModalDriver driver({});
    SetupOptions options = ParseCommandLine("/S");
    options.bArchiveIsRunningImage = bRunningImage;
    int nExitCode = RunSetupProgram(setup.c_str(), options);
    EXPECT_EQ(driver.Unexpected(), 0);
    return nExitCode;
}

// Bytes that differ in every block, so that a wrong digest is not a matter of one chunk.
std::string LargeContent(size_t nSize, char seed)
{
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        s[i] = static_cast<char>(seed + i * 131 + (i >> 12));
    return s;
}

}  // namespace

TEST(Digests, AFileOrVolumeThatDiffersFromItsDigestIsNotInstalled)
{
    // A run's first CCommitQueue::kWakeAt files are compared and renamed one after another: a
    // large one (several chunks) hashed on a thread of its own while the next chunks are made, a
    // small one by the extractor itself. Later files are hashed on that thread and compared by the
    // renaming thread just before their rename, while the next files are written: a file with
    // kQueued files before it is written on that path. Each way is taken, right and wrong.
    const std::string small = "the publisher's bytes";
    const std::string forged = "an attacker's bytes!!";
    const std::string large = LargeContent(700 * 1024, 'a');
    const std::string largeForged = LargeContent(700 * 1024, 'b');
    constexpr int kQueued = CCommitQueue::kWakeAt + 1;
    struct Case {
        const char* name;
        std::string content;   // what the data archive holds
        std::string crcOf;     // what the script's CRC= was made from
        std::string digestOf;  // what the script's SHA256= was made from
        bool bDigest;          // the script records a SHA256=, which is checked instead of CRC=
        bool bInVolume;        // the file travels in setup2.vol, whose digest is of the publisher's volume
        int nBefore;           // files of the run before it (and as many after it)
        int nExitCode;
    };
    const Case cases[] = {
        {"a small file as built", small, small, small, true, false, 0, kExitInstalled},
        {"a small file changed, its CRC kept", forged, forged, small, true, false, 0, kExitFileNotWritten},
        {"a large file as built", large, large, large, true, false, 0, kExitInstalled},
        {"a large file changed, its CRC kept", largeForged, largeForged, large, true, false, 0, kExitFileNotWritten},
        {"a volume as built", small, small, small, true, true, 0, kExitInstalled},
        {"a volume changed, its CRC kept", forged, forged, forged, true, true, 0, kExitVolume},
        {"a queued file as built", small, small, small, true, false, kQueued, kExitInstalled},
        {"a queued file changed, no digest, its CRC wrong", forged, small, small, false, false, kQueued,
         kExitFileNotWritten},
        {"a queued file changed, its CRC kept", forged, forged, small, true, false, kQueued, kExitFileNotWritten},
        {"a large queued file changed, its CRC kept", largeForged, largeForged, large, true, false, kQueued,
         kExitFileNotWritten},
    };
    const std::string other = "a file before or after it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        std::string dest = scratch.Path() + "dest";
        // The forged content is made to pass the CRC-32: the script records the CRC of what is
        // installed, as an attacker who solves four bytes achieves. The other files of the run
        // share one entry, ahead of the file's own.
        std::string data = c.nBefore ? StoredEntry(other) : std::string();
        const int nOffset = static_cast<int>(data.size());
        data += StoredEntry(c.content);
        std::string entries;
        std::vector<std::string> before, after;
        int nEntries = 0;
        for (int i = 0; i < 2 * c.nBefore; ++i) {
            std::string name = "f" + std::to_string(10 + i) + ".txt";
            (i < c.nBefore ? before : after).push_back(name);
            if (i == c.nBefore)
                entries += Entry(nEntries++, dest, "a.bin", nOffset, c.crcOf, c.digestOf, c.bDigest);
            entries += Entry(nEntries++, dest, name, 0, other, other);
        }
        if (!c.nBefore)
            entries += Entry(nEntries++, dest, "a.bin", nOffset, c.crcOf, c.digestOf, c.bDigest);
        std::vector<std::string> parts = {data};
        std::string mainKeys;
        if (c.bInVolume) {
            parts = {"", data};
            std::string publishers = StoredEntry(small);
            mainKeys = "Volume2CRC=" + CrcText(data) + "\r\nVolume2SHA256=" + DigestText(publishers) + "\r\n";
        }
        std::string setup = WriteSetupProgram(scratch, Script(scratch, mainKeys, entries, nEntries), "Hi", parts);
        EXPECT_EQ(RunSilentlyWith(setup, false), c.nExitCode);
        if (c.nExitCode == kExitInstalled) {
            EXPECT_TRUE(ReadFileBytes(dest + "\\a.bin") == c.content);
        }
        // Installed: every file in place. Refused: the run rolled back, the files before it gone
        // again, and nothing half-written (a temporary file) stays behind.
        std::vector<std::string> expected;
        if (c.nExitCode == kExitInstalled) {
            expected = before;
            expected.push_back("a.bin");
            expected.insert(expected.end(), after.begin(), after.end());
            for (const std::string& name : before)
                EXPECT_EQ(ReadFileBytes(dest + "\\" + name), other);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderContent(dest), expected);
    }
}

TEST(Digests, OnlyTheFileThisProgramWasStartedFromIsRead)
{
    char szSelf[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, szSelf, MAX_PATH), 0u);
    HANDLE hSelf = CreateFileA(szSelf, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hSelf, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsRunningImage(hSelf));
    CloseHandle(hSelf);

    // A copy of the running program, byte for byte, is another file.
    ScratchFolder scratch;
    std::string copy = scratch / "copy.exe";
    ASSERT_TRUE(CopyFileA(szSelf, copy.c_str(), TRUE));
    HANDLE hCopy = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hCopy, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(IsRunningImage(hCopy));
    CloseHandle(hCopy);

    // A setup program given where the running program's own file is expected: refused as
    // damaged, nothing written; the same file installs when it is not required to be.
    WindowsFolderGuard windows;
    std::string dest = scratch.Path() + "dest";
    std::string entry = Entry(0, dest, "a.txt", 0, "content", "content");
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "", entry, 1), "Hi", {StoredEntry("content")});
    EXPECT_EQ(RunSilentlyWith(setup, true), kExitDamagedSetup);
    EXPECT_FALSE(FolderExists(dest + "\\"));
    EXPECT_TRUE(windows.NewLogs().empty());
    EXPECT_EQ(RunSilentlyWith(setup, false), kExitInstalled);
}

TEST(Digests, AnUninstallerThatDiffersFromItsDigestNeverReplacesTheSharedOne)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    const std::string uninstaller = std::string(GetWindowsFolder().c_str()) + "uninst.exe";
    WriteFileBytes(uninstaller, "the uninstaller in place");
    std::string dest = scratch.Path() + "dest";
    std::string entry = Entry(0, dest, "a.txt", 0, "content", "content");
    for (bool bMatches : {false, true}) {
        SCOPED_TRACE(bMatches ? "as built" : "changed");
        // WriteSetupProgram carries the bytes "uninstaller".
        std::string keys = "UninstallSHA256=" + DigestText(bMatches ? "uninstaller" : "another uninstaller") + "\r\n";
        std::string setup = WriteSetupProgram(scratch, Script(scratch, keys, entry, 1), "Hi", {StoredEntry("content")});
        EXPECT_EQ(RunSilentlyWith(setup, false), bMatches ? kExitInstalled : kExitFileNotWritten);
        EXPECT_EQ(ReadFileBytes(uninstaller), bMatches ? "uninstaller" : "the uninstaller in place");
    }
}
