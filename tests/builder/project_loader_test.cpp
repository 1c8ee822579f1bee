// Reading project files: SourceDir expansion, defaults, and every kind of bad input named by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include "errors.h"
#include "project/project.h"
#include "script_entry_value.h"
#include "support/scratch_folder.h"

namespace {

// Joins the entry's keys in the order ForEachKey visits them, each followed by a space, so a test
// can pin both which keys remain and their order, e.g. "Kind Folder File ".
std::string Keys(const ScriptEntry& e)
{
    std::string s;
    e.ForEachKey([&](const std::string& key, const std::string&) { s += key + " "; });
    return s;
}

}  // namespace

// Sections are written out of number order and Entry1 holds a SourceDir, so both the numeric
// reordering and the tree expansion are exercised in one load.
TEST(ProjectLoader, ExpandsSourceDirAndKeepsEntryOrder)
{
    ScratchFolder dir;
    dir.Write("app/b.txt", "b");
    dir.Write("app/a.exe", "a");
    dir.Write("app/sub/deep/c.dat", "cc");
    dir.Write("readme.txt", "read me");
    std::string project = dir.Write("p.ini",
        "; comment\n"
        "[Setup]\nTitle=Acme\nTargetFolder=3\nTargetPath=Acme\nIntro=Hello\\nthere\n\n"
        "[Entry1]\nKind=1\nFolder=3\nPath=Acme\nSourceDir=app\nCompress=0\nLog=0\n"
        "[Entry0]\nKind=1\nFolder=4\nSource=readme.txt\n"
        "[Entry2]\nKind=2\nFolder=7\nPath=Acme\nTarget=a.exe\nShortcut=Acme\n"
        "[Entry7]\nKind=4\nFolder=0\nPath=C:\\Old\nFile=old.ini\n"
        "[Extra]\nanything=kept\n");
    // A clean project must load without a single warning.
    std::vector<std::string> warnings;
    Project p = LoadProject(project, &warnings);

    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(p.intro, "Hello\\nthere");
    // Six entries: Entry0, the three files Entry1's tree expands to, the shortcut Entry2 and the
    // Kind=4 Entry7; only the four file entries get a file record.
    ASSERT_EQ(p.entries.size(), 6u);
    ASSERT_EQ(p.files.size(), 4u);
    // Entry0 first (numeric order), its File taken from the source's name, no Path.
    EXPECT_EQ(EntryValue(p.entries[0], "File"), "readme.txt");
    EXPECT_EQ(EntryValue(p.entries[0], "Path"), "<none>");
    // Source is gone and File follows Folder, so the loader rewrites Source into a File key.
    EXPECT_EQ(Keys(p.entries[0]), "Kind Folder File ");
    // The tree in byte order, sub-folders extending Path with backslashes, other keys kept.
    const char* const names[] = {"a.exe", "b.txt", "c.dat"};
    const char* const paths[] = {"Acme", "Acme", "Acme\\sub\\deep"};
    // Every expanded entry keeps Entry1's Log, loses SourceDir, and turns Compress=0 into a file
    // record with bCompress false.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EntryValue(p.entries[1 + i], "File"), names[i]);
        EXPECT_EQ(EntryValue(p.entries[1 + i], "Path"), paths[i]);
        EXPECT_EQ(EntryValue(p.entries[1 + i], "Log"), "0");
        EXPECT_EQ(EntryValue(p.entries[1 + i], "SourceDir"), "<none>");
        EXPECT_FALSE(p.files[p.entries[1 + i].nFile].bCompress);
    }
    // c.dat holds "cc", so its record has size 2 and points at the file inside the nested folder.
    EXPECT_EQ(p.files[p.entries[3].nFile].size, 2u);
    EXPECT_EQ(p.files[p.entries[3].nFile].path, dir / "app/sub/deep/c.dat");
    // The shortcut has no file to read, so its nFile is -1.
    EXPECT_EQ(p.entries[4].nFile, -1);
    EXPECT_EQ(EntryValue(p.entries[4], "Target"), "a.exe");
    EXPECT_EQ(EntryValue(p.entries[5], "Kind"), "4");
    ASSERT_EQ(p.extraSections.size(), 1u);
    EXPECT_EQ(p.extraSections[0].name, "Extra");
    // Without VolumeSize= or Compression= the defaults are no volume splitting (0) and level 9.
    EXPECT_EQ(p.nVolumeSize, 0u);
    EXPECT_EQ(p.nCompressionLevel, 9);
}

// Lower-case section and key names are accepted; the intro file's CRLF and LF endings become
// literal backslash-n, and its trailing blank lines are dropped.
TEST(ProjectLoader, BuilderSettingsAndIntroFile)
{
    ScratchFolder dir;
    dir.Write("f.bin", "x");
    dir.Write("intro.txt", "First line\r\nSecond line\n\n");
    std::string project = dir.Write("p.ini",
        "[setup]\ntargetfolder=3\nIntroFile=intro.txt\nVolumeSize=1440k\nCompression=0\nUninstaller=u.exe\n"
        "SolidDictionarySize=8M\nColour=blue\n[Entry0]\nKind=1\nFolder=3\nSource=f.bin\nFile=renamed.bin\n");
    std::vector<std::string> warnings;
    Project p = LoadProject(project, &warnings);
    EXPECT_EQ(p.intro, "First line\\nSecond line");
    // Size suffixes multiply by 1024: 1440k is 1440 × 1024 = 1474560 bytes, and 8M below is 8 ×
    // 1048576 = 8388608.
    EXPECT_EQ(p.nVolumeSize, 1440u * 1024u);
    EXPECT_EQ(p.nCompressionLevel, 0);
    EXPECT_EQ(p.nSolidDictionarySize, 8u << 20);
    // A relative Uninstaller= is resolved from the project file's folder.
    EXPECT_EQ(p.uninstallerPath, dir / "u.exe");
    EXPECT_EQ(EntryValue(p.entries[0], "File"), "renamed.bin");
    // Known keys get their proper spelling; unknown ones are kept with a warning naming the line.
    ASSERT_EQ(p.mainKeys.size(), 2u);
    EXPECT_EQ(p.mainKeys[0].key, "TargetFolder");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("p.ini:8: unknown key Colour"), std::string::npos) << warnings[0];
}

struct BadProject {
    const char* name;
    const char* text;   // after a valid [Setup] header of two lines
    int line;           // the line the message must name, 0 for none
    const char* cause;  // part of the message
};

class ProjectLoaderRejects : public ::testing::TestWithParam<BadProject> {};

// Each case must throw InputError whose message starts with the project path and, when a line is
// given, that line, and that contains the cause.
TEST_P(ProjectLoaderRejects, NamingFileLineAndCause)
{
    const BadProject& bad = GetParam();
    ScratchFolder dir;
    // there.exe and tree/one.txt exist, so a case fails only through its own fault and not through
    // a missing source.
    dir.Write("there.exe", "x");
    dir.Write("tree/one.txt", "1");
    std::string project = dir.Write("p.ini", std::string("[Setup]\nTargetFolder=3\n") + bad.text);
    try {
        LoadProject(project, nullptr);
        FAIL() << bad.name << ": accepted";
    } catch (const InputError& e) {
        std::string where = bad.line ? project + ":" + std::to_string(bad.line) + ": " : project + ": ";
        std::string message = e.what();
        EXPECT_EQ(message.rfind(where, 0), 0u) << bad.name << ": " << message;
        EXPECT_NE(message.find(bad.cause), std::string::npos) << bad.name << ": " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectLoaderRejects, ::testing::Values(
    BadProject{"MissingSource", "[Entry0]\nKind=1\nFolder=3\nSource=gone.exe\n", 6, "gone.exe"},
    BadProject{"MissingSourceDir", "[Entry0]\nKind=1\nFolder=3\nSourceDir=nowhere\n", 6, "nowhere"},
    BadProject{"UnknownKind", "[Entry0]\nKind=3\nFolder=3\n", 4, "unknown entry kind '3'"},
    BadProject{"KindNotANumber", "[Entry0]\nKind=file\nFolder=3\n", 4, "unknown entry kind"},
    BadProject{"NoKind", "[Entry0]\nFolder=3\n", 3, "needs Kind="},
    BadProject{"NoFolder", "[Entry0]\nKind=4\nFile=x\n", 3, "needs Folder="},
    BadProject{"FolderOutOfRange", "[Entry0]\nKind=4\nFolder=8\nFile=x\n", 5, "out of range (0 to 7)"},
    BadProject{"FolderMinusOne", "[Entry0]\nKind=4\nFolder=-1\nFile=x\n", 5, "out of range"},
    BadProject{"ShortcutTargetUnknown",
               "[Entry0]\nKind=1\nFolder=3\nSource=there.exe\n[Entry1]\nKind=2\nFolder=7\nTarget=There.exe\n", 10,
               "'There.exe' is not installed by an earlier file entry"},
    BadProject{"ShortcutTargetInstalledLater",
               "[Entry0]\nKind=2\nFolder=7\nTarget=there.exe\n[Entry1]\nKind=1\nFolder=3\nSource=there.exe\n", 6,
               "not installed by an earlier file entry"},
    BadProject{"ShortcutWithoutTarget", "[Entry0]\nKind=2\nFolder=7\n", 3, "needs Target="},
    BadProject{"OffsetGiven", "[Entry0]\nKind=1\nFolder=3\nSource=there.exe\nOffset=0\n", 7, "Offset is computed"},
    BadProject{"EntriesGiven", "Entries=1\n", 3, "Entries is counted"},
    BadProject{"SourceAndSourceDir", "[Entry0]\nKind=1\nFolder=3\nSource=there.exe\nSourceDir=tree\n", 3,
               "exactly one of Source= or SourceDir="},
    BadProject{"FileWithoutSource", "[Entry0]\nKind=1\nFolder=3\n", 3, "exactly one of"},
    BadProject{"FileNameWithSourceDir", "[Entry0]\nKind=1\nFolder=3\nSourceDir=tree\nFile=x\n", 7, "File= cannot"},
    BadProject{"SourceOnShortcut", "[Entry0]\nKind=2\nFolder=7\nSource=there.exe\n", 6, "file entries (Kind=1) only"},
    BadProject{"CompressOutOfRange", "[Entry0]\nKind=1\nFolder=3\nSource=there.exe\nCompress=2\n", 7, "out of range (0 to 1)"},
    BadProject{"LogOutOfRange", "[Entry0]\nKind=1\nFolder=3\nSource=there.exe\nLog=-1\n", 7, "out of range (0 to 1)"},
    BadProject{"CompressionOutOfRange", "Compression=10\n", 3, "out of range (0 to 9)"},
    BadProject{"VolumeSizeMalformed", "VolumeSize=12x\n", 3, "VolumeSize must be a size"},
    BadProject{"VolumeSizeTooSmall", "VolumeSize=100\n", 3, "out of range"},
    BadProject{"VolumeSizeTooLarge", "VolumeSize=2G\n", 3, "out of range"},
    BadProject{"SolidDictionarySizeMalformed", "SolidDictionarySize=16q\n", 3, "SolidDictionarySize must be a size"},
    BadProject{"SolidDictionarySizeTooLarge", "SolidDictionarySize=1G\n", 3, "SolidDictionarySize must be a size"},
    BadProject{"DeleteWithoutFile", "[Entry0]\nKind=4\nFolder=1\n", 3, "needs File="},
    BadProject{"DuplicateKey", "Title=a\nTitle=b\n", 4, "given twice"},
    BadProject{"DuplicateSection", "[Entry0]\nKind=4\nFolder=1\nFile=x\n[entry0]\n", 7, "given twice"},
    BadProject{"SameEntryNumberTwice", "[Entry1]\nKind=4\nFolder=1\nFile=x\n[Entry01]\nKind=4\nFolder=1\nFile=y\n", 7,
               "are the same entry"},
    BadProject{"NotKeyValue", "just words\n", 3, "expected key=value"},
    BadProject{"HeaderWithTrailingText", "# a comment\n; another\n[Entry0] x\n", 5, "without closing ']'"},
    BadProject{"HeaderWithoutClose", "[Entry0\nKind=4\n", 3, "without closing ']'"},
    BadProject{"EmptySectionName", "\r\n[ ]\r\n", 4, "empty section name"},
    BadProject{"CarriageReturnEndsALine", "Title=a\rTitle=b\n", 4, "given twice"},
    BadProject{"InstallForUnknown", "InstallFor=everyone\n", 3, "not one of machine, user, either"},
    BadProject{"IntroAndIntroFile", "Intro=a\nIntroFile=there.exe\n", 4, "either Intro or IntroFile"},
    BadProject{"MissingIntroFile", "IntroFile=nope.txt\n", 3, "nope.txt"},
    BadProject{"TextTooLong", "Title=" "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0123456789012\n", 3, "longer than 511"}),
    [](const ::testing::TestParamInfo<BadProject>& info) { return std::string(info.param.name); });

TEST(ProjectLoader, RejectsUnusableSetupSection)
{
    struct Case {
        const char* text;
        const char* message;  // after the file name
    };
    // ":1:" for the missing TargetFolder names the [Setup] header, while out-of-range or
    // non-numeric values name their own line.
    const Case cases[] = {
        {"[Other]\nx=1\n", ": no [Setup] section"},
        {"[Setup]\nTitle=No target\n", ":1: TargetFolder= is required"},
        {"[Setup]\nTargetFolder=9\n", ":2: TargetFolder=9 is out of range (0 to 7)"},
        {"[Setup]\nTargetFolder=C:\\\n", ":2: TargetFolder must be a number, not 'C:\\'"},
        {"[Setup]\nTargetFolder=3\nUninstallFolder=-1\n", ":3: UninstallFolder=-1 is out of range (0 to 7)"},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        // The same p.ini is rewritten for each case, so only one case's text is ever loaded.
        std::string project = dir.Write("p.ini", c.text);
        try {
            LoadProject(project, nullptr);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const InputError& e) {
            // The message must begin with the path immediately followed by the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(project + c.message, 0), 0u) << e.what();
        }
    }
}

TEST(ProjectLoader, RejectsFileLargerThanTheSizeFieldsAllow)
{
    ScratchFolder dir;
    // Sparse: takes no disk space, yet is one byte beyond what a signed 32-bit size holds.
    std::string big = dir / "big.bin";
    // The empty file is written first so truncate has a file to grow.
    dir.Write("big.bin", "");
    // 0x80000000 is 2147483648, one more than 2147483647, the largest signed 32-bit value.
    ASSERT_EQ(truncate(big.c_str(), 0x80000000LL), 0);
    std::string project = dir.Write("p.ini", "[Setup]\nTargetFolder=3\n[Entry0]\nKind=1\nFolder=3\nSource=big.bin\n");
    try {
        LoadProject(project, nullptr);
        FAIL() << "accepted a 2 GiB file";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find(project + ":6: " + big + " is 2147483648 bytes"), std::string::npos) << e.what();
    }
}

TEST(ProjectLoader, ExtendSubPath)
{
    struct Case { const char* base; const char* rel; const char* expected; };
    // Cases: an empty base yields rel alone, forward slashes become backslashes, and a base
    // already ending in a backslash gains no second one ("App\" + "a/b" gives "App\a\b").
    for (const Case& c : {Case{"", "bin", "bin"}, Case{"App", "bin", "App\\bin"}, Case{"App\\", "a/b", "App\\a\\b"},
                          Case{"A\\B", "c/d/e", "A\\B\\c\\d\\e"}})
        EXPECT_EQ(ExtendSubPath(c.base, c.rel), c.expected) << c.base << " + " << c.rel;
}

// A product that may be installed for one user: entries in the machine's folders are warned of
// (the setup program refuses such a per-user run), Program Files inside the destination is not.
TEST(ProjectLoader, WarnsOfMachineFoldersInAProjectForOneUser)
{
    ScratchFolder dir;
    dir.Write("a.exe", "a");
    // Entry0 lies inside the destination Acme, Entry1 in folder 2, Entry2 under Common Files,
    // Entry3 in "Acme Two", which only shares a text prefix with Acme, and Entry4 in folder 4.
    const std::string entries = "[Entry0]\nKind=1\nFolder=3\nPath=Acme\\bin\nSource=a.exe\n"
                                "[Entry1]\nKind=4\nFolder=2\nFile=old.dll\n"
                                "[Entry2]\nKind=4\nFolder=3\nPath=Common Files\\Acme\nFile=old.dll\n"
                                "[Entry3]\nKind=4\nFolder=3\nPath=Acme Two\nFile=old.dll\n"
                                "[Entry4]\nKind=2\nFolder=4\nTarget=a.exe\n";
    // "USER" checks that the value is matched regardless of case; nullptr stands for a project
    // with no InstallFor= line.
    for (const char* installFor : {"either", "USER", "machine", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(installFor ? installFor : "no InstallFor");
        std::string setup = "[Setup]\nTitle=Acme\nTargetFolder=3\nTargetPath=Acme\n";
        if (installFor)
            setup += std::string("InstallFor=") + installFor + "\n";
        std::string project = dir.Write("p.ini", setup + entries);
        std::vector<std::string> warnings;
        LoadProject(project, &warnings);
        // Installed for the machine, or with InstallFor absent, no folder is warned of.
        if (installFor == nullptr || std::string(installFor) == "machine") {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Three warnings, for Entry1, Entry2 and Entry3; Entry0, inside Acme, and the shortcut in
        // folder 4 raise none, so "Acme Two" is not treated as inside Acme.
        ASSERT_EQ(warnings.size(), 3u);
        // Line 13: Entry1's Folder=.
        EXPECT_NE(warnings[0].find(project + ":13: Folder=2 names the system folder"),
                  std::string::npos) << warnings[0];
        EXPECT_NE(warnings[1].find("Folder=3 names Program Files outside the destination"), std::string::npos)
            << warnings[1];
        EXPECT_NE(warnings[2].find("Folder=3 names Program Files outside the destination"), std::string::npos)
            << warnings[2];
        // The first warning also tells what the setup program does on such a per-user run.
        EXPECT_NE(warnings[0].find("refuses to start"), std::string::npos);
    }
}

// With Compressor=lzma the tree's files come grouped by extension, then by folder and name, so that
// files of one kind share a solid block; each entry still names the file it is read from. Deflate
// keeps byte order.
TEST(ProjectLoader, SolidProjectsGroupTheTreeByExtension)
{
    ScratchFolder dir;
    // The names mix extension case, a file with no extension, one starting with a dot, and sub.dll
    // beside the folder sub, to pin how each sorts.
    for (const char* name : {"b.txt", "a.DLL", "c.dll", "a.txt", "noext", "sub/z.dll", "sub/y.TXT", "sub/x.dll",
                             "sub.dll", ".hidden"})
        dir.Write(std::string("app/") + name, name);
    // Under lzma, the empty extension comes first, then dll (case ignored), then "hidden" from
    // .hidden, then txt; within a group the folder A comes before A\sub. Under deflate, plain byte
    // order puts ".hidden" first and sub.dll before sub\x.dll, since '.' sorts before '/'.
    const struct {
        const char* compressor;
        std::vector<std::string> order;  // of the entries' Path\File
    } cases[] = {
        {"lzma", {"A\\noext", "A\\a.DLL", "A\\c.dll", "A\\sub.dll", "A\\sub\\x.dll", "A\\sub\\z.dll",
                  "A\\.hidden", "A\\a.txt", "A\\b.txt", "A\\sub\\y.TXT"}},
        {"deflate", {"A\\.hidden", "A\\a.DLL", "A\\a.txt", "A\\b.txt", "A\\c.dll", "A\\noext", "A\\sub.dll",
                     "A\\sub\\x.dll", "A\\sub\\y.TXT", "A\\sub\\z.dll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compressor);
        std::string project = dir.Write("p.ini", std::string("[Setup]\nTitle=Acme\nTargetFolder=3\nTargetPath=A\nCompressor=") +
                                                     c.compressor + "\n[Entry0]\nKind=1\nFolder=3\nPath=A\nSourceDir=app\n");
        Project p = LoadProject(project, nullptr);
        std::vector<std::string> order;
        for (const ScriptEntry& e : p.entries) {
            // Paths here are "A" or "A\sub": substr(1) is empty only for "A", and substr(2) drops
            // "A\", so a file in sub is read from app/sub/name.
            const std::string path = EntryValue(e, "Path"), name = EntryValue(e, "File");
            order.push_back(path + "\\" + name);
            // The file read for the entry is the one of its name, in its folder.
            const std::string rel = path.substr(1) == "" ? name : path.substr(2) + "/" + name;
            // Reordering must keep each entry paired with the file record of its own name.
            EXPECT_EQ(p.files[e.nFile].path, dir / ("app/" + rel)) << order.back();
        }
        EXPECT_EQ(order, c.order);
    }
}
