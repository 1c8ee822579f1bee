// Installed names: every name Windows or the installation log cannot hold is refused with its line,
// names of any script are taken, shortcut and Run targets name one file, long paths are warned of.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include "errors.h"
#include "project/project.h"
#include "project/windows_names.h"
#include "script_entry_value.h"
#include "support/scratch_folder.h"

namespace {

// A name of n characters.
std::string Long(size_t n, char c = 'n')
{
    // Used to reach the 255-unit name limit and the 259-character path limit without spelling the
    // names out.
    return std::string(n, c);
}

}  // namespace

// One project that the loader must refuse, with the line and the wording its error has to carry.
struct BadName {
    const char* name;
    std::vector<std::string> files;  // made under the scratch folder before the project is read
    std::string text;                // after "[Setup]\nTargetFolder=3\n"
    int line;                        // the line the message must name
    std::string cause;               // part of the message
};

// Value-parameterised, so each BadName runs as its own test, named by its name field through the
// lambda at the end of the instantiation.
class InstalledNamesRefuse : public ::testing::TestWithParam<BadName> {};

TEST_P(InstalledNamesRefuse, NamingFileLineAndCause)
{
    const BadName& bad = GetParam();
    ScratchFolder dir;
    // Source files must exist before loading; names under tree/ reach the loader from the disk
    // rather than from the project text.
    for (const std::string& file : bad.files)
        dir.Write(file, "x");
    std::string project = dir.Write("p.ini", "[Setup]\nTargetFolder=3\n" + bad.text);
    try {
        LoadProject(project, nullptr);
        FAIL() << bad.name << ": accepted";
    } catch (const InputError& e) {
        std::string message = e.what();
        // rfind with position 0 can only match at the start, so this holds only if the message
        // begins with the project path, the line, a colon and a space.
        EXPECT_EQ(message.rfind(project + ":" + std::to_string(bad.line) + ": ", 0), 0u) << bad.name << ": " << message;
        EXPECT_NE(message.find(bad.cause), std::string::npos) << bad.name << ": " << message;
    }
}

// File= is left open so that each case appends its installed name and a newline.
const std::string kFile = "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSource=x.txt\nFile=";  // File= on line 8
const std::string kTree = "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSourceDir=tree\n";     // SourceDir= on line 7

INSTANTIATE_TEST_SUITE_P(Cases, InstalledNamesRefuse, ::testing::Values(
    BadName{"QuestionMark", {"tree/what?.txt"}, kTree, 7, "file name 'what?.txt' holds '?', which Windows does not allow"},
    BadName{"Colon", {"x.txt"}, kFile + "a:b.txt\n", 8, "file name 'a:b.txt' holds ':'"},
    BadName{"Pipe", {"tree/a|b"}, kTree, 7, "holds '|'"},
    BadName{"LessThan", {"x.txt"}, kFile + "<x>\n", 8, "holds '<'"},
    BadName{"ControlCharacter", {"tree/bell\x07.txt"}, kTree, 7, "holds the control character 0x07"},
    BadName{"Tab", {"x.txt"}, kFile + "a\tb.txt\n", 8, "holds the control character 0x09"},
    BadName{"NotUtf8", {"tree/caf\xE9.txt"}, kTree, 7, "is not valid UTF-8"},
    BadName{"DeviceAux", {"x.txt"}, kFile + "aux.txt\n", 8, "file name 'aux.txt' is the device name AUX"},
    BadName{"DeviceNulNoExtension", {"tree/NUL"}, kTree, 7, "is the device name NUL"},
    BadName{"DeviceCom", {"x.txt"}, kFile + "Com7.log.txt\n", 8, "is the device name COM7"},
    BadName{"DeviceLptSpaceBeforeDot", {"x.txt"}, kFile + "lpt1 .txt\n", 8, "is the device name LPT1"},
    BadName{"DeviceSuperscript", {"x.txt"}, kFile + "COM\xC2\xB9.txt\n", 8, "is the device name COM\xC2\xB9"},
    BadName{"DeviceCon", {"tree/con.ini"}, kTree, 7, "is the device name CON"},
    BadName{"DeviceAsFolder", {"tree/prn/x.txt"}, kTree, 7, "folder name 'prn' is the device name PRN"},
    BadName{"TrailingDot", {"tree/notes."}, kTree, 7, "file name 'notes.' ends in a dot"},
    BadName{"TrailingSpaceOnDisk", {"tree/notes "}, kTree, 7, "file name 'notes ' ends in a space"},
    BadName{"FolderTrailingDot", {"x.txt"}, "TargetPath=Acme.\n", 3, "folder name 'Acme.' ends in a dot"},
    BadName{"DotDot", {"x.txt"}, "[Entry0]\nKind=1\nFolder=3\nPath=Acme\\..\\Other\nSource=x.txt\n", 7,
            "folder name '..' ends in a dot"},
    BadName{"NameTooLong", {"x.txt"}, kFile + Long(256) + "\n", 8, "is 256 characters long; Windows allows 255"},
    BadName{"CaseTwins", {"tree/A.txt", "tree/a.txt"}, kTree, 7,
            "file 'a.txt' and file 'A.txt' ("},
    BadName{"CaseTwinsBeyondAscii", {"tree/\xC3\x84rger.txt", "tree/\xC3\xA4rger.txt"}, kTree, 7,
            "in [3]\\Acme\\ differ only in case"},
    BadName{"CaseTwinsCyrillic", {"tree/\xD0\x94\xD0\xB0.txt", "tree/\xD0\xB4\xD0\xB0.txt"}, kTree, 7, "differ only in case"},
    BadName{"CaseTwinFolders", {"tree/Bin/a.txt", "tree/bin/b.txt"}, kTree, 7,
            "folder 'bin' and folder 'Bin' ("},
    BadName{"CaseTwinAcrossEntries", {"x.txt", "X.txt"},
            "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSource=x.txt\n[Entry1]\nKind=1\nFolder=0\n"
            "Path=C:\\Program Files\\Acme\nSource=X.txt\n", 12, "file 'X.txt' and file 'x.txt' ("},
    BadName{"InstalledTwice", {"x.txt"},
            "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSource=x.txt\n[Entry1]\nKind=1\nFolder=3\nPath=Acme\\\nSource=x.txt\n",
            12, "'x.txt' in [3]\\Acme\\ is installed twice (first by "},
    BadName{"FileAndFolder", {"x.txt", "tree/bin/y.txt"},
            "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSource=x.txt\nFile=bin\n[Entry1]\nKind=1\nFolder=3\nPath=Acme\n"
            "SourceDir=tree\n",
            13, "'bin' in [3]\\Acme\\ would be a file and a folder"},
    BadName{"ShortcutBesideUninstallShortcut", {"x.exe"},
            "UninstallFolder=6\nUninstallPath=Acme\n[Entry0]\nKind=1\nFolder=3\nSource=x.exe\n"
            "[Entry1]\nKind=2\nFolder=7\nPath=Acme\nShortcut=uninstall\nTarget=x.exe\n",
            13, "file 'uninstall.lnk' and file 'Uninstall.lnk' ("},
    BadName{"EqualsSign", {"tree/report=v2.txt"}, kTree, 7,
            "file name 'report=v2.txt' holds '=', which the installation log cannot hold"},
    BadName{"EqualsSignInFolder", {"x.txt"}, "TargetPath=A=B\n", 3, "folder name 'A=B' holds '='"},
    BadName{"EqualsSignInShortcut", {"x.exe"},
            "[Entry0]\nKind=1\nFolder=3\nSource=x.exe\n[Entry1]\nKind=2\nFolder=7\nShortcut=a=b\nTarget=x.exe\n", 10,
            "shortcut name 'a=b.lnk' holds '='"},
    BadName{"LogKeyStartsWithSemicolon", {"x.txt"},
            "[Entry0]\nKind=1\nFolder=0\nPath=;Data\nSource=x.txt\n", 7, "Path ';Data' begins with ';'"},
    BadName{"LogKeyStartsWithBracket", {"x.txt"},
            "[Entry0]\nKind=1\nFolder=0\nPath=[Data]\\x\nSource=x.txt\n", 7, "begins with '['"},
    BadName{"BlankAtTheStartOfADiskName", {"tree/ lead.txt"}, kTree, 7,
            "file name ' lead.txt' cannot be carried: the setup program would read it as 'lead.txt'"},
    BadName{"QuotedDiskName", {"tree/'x'"}, kTree, 7, "would read it as 'x'"},
    BadName{"PathWithLeadingBackslash", {"x.txt"}, "[Entry0]\nKind=1\nFolder=3\nPath=\\Acme\nSource=x.txt\n", 7,
            "begins with a backslash"},
    BadName{"EmptyFolderName", {"x.txt"}, "[Entry0]\nKind=1\nFolder=3\nPath=Acme\\\\bin\nSource=x.txt\n", 7,
            "holds an empty folder name"},
    BadName{"ShortcutNameWithColon", {"x.exe"},
            "[Entry0]\nKind=1\nFolder=3\nSource=x.exe\n[Entry1]\nKind=2\nFolder=4\nShortcut=Acme: the editor\n"
            "Target=x.exe\n", 10, "shortcut name 'Acme: the editor.lnk' holds ':'"},
    BadName{"UninstallShortcutName", {"x.txt"}, "UninstallName=Remove*\n", 3, "shortcut name 'Remove*.lnk' holds '*'"},
    BadName{"DeleteEntryName", {"x.txt"}, "[Entry0]\nKind=4\nFolder=3\nFile=old?.txt\n", 6, "file name 'old?.txt' holds '?'"},
    BadName{"ShortcutTargetTwice", {"tree/app.exe", "tree/tools/app.exe"},
            kTree + "[Entry1]\nKind=2\nFolder=7\nTarget=app.exe\n", 11,
            "shortcut target 'app.exe' is installed by more than one earlier file entry: [3]\\Acme\\app.exe (" },
    BadName{"RunTargetTwice", {"tree/app.exe", "x.exe"},
            "Run=app.exe\n" + kTree + "[Entry1]\nKind=1\nFolder=3\nPath=Acme\\bin\nSource=x.exe\nFile=app.exe\n", 3,
            "Run=app.exe is installed by more than one file entry: [3]\\Acme\\app.exe ("},
    // The setup program cannot save a shortcut beyond MAX_PATH; 3 + 250 + 1 + 6 = 260.
    BadName{"LiteralShortcutTooLong", {"x.exe"},
            "[Entry0]\nKind=1\nFolder=3\nSource=x.exe\n[Entry1]\nKind=2\nFolder=0\nPath=D:\\" + Long(250) +
            "\nShortcut=nn\nTarget=x.exe\n", 11,
            "the shortcut D:\\" + Long(250) + "\\nn.lnk is 260 characters long; shortcuts and many programs stop at 259"}),
    [](const ::testing::TestParamInfo<BadName>& info) { return std::string(info.param.name); });

// Letters of any script, names that only look like device names, and characters Windows allows.
TEST(InstalledNames, TakesNamesOfAnyScriptAndNearMisses)
{
    // Look-alikes of device names such as CONSOLE, com10, lpt and con-fig are taken, and ';', '['
    // and '#' may begin a file name even though ';' and '[' may not begin a log Path.
    const std::vector<std::string> names = {
        "\xC3\x84rger.txt",                       // Ärger
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",  // Japanese
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",  // Greek
        "Stra\xC3\x9F" "e.txt", "STRASSE.txt",  // no case pair for Windows
        "emoji \xF0\x9F\x98\x80.txt",
        "CONSOLE.txt", "com10.txt", "auxiliary", "nul_.txt", "lpt.txt", "con-fig.ini",
        ";semi.txt", "[bracket].txt", "#hash", "a.b.c", "x .hidden", "it's.txt", "100% & more (v2) {x} ~$.txt",
    };
    ScratchFolder dir;
    for (const std::string& name : names)
        dir.Write("tree/" + name, "x");
    dir.Write("tree/caf\xC3\xA9/na\xC3\xAFve.txt", "x");
    // Each hex escape is split from the letters after it, because a hex escape keeps reading hex
    // digits, and b and e are hex digits.
    std::string project = dir.Write("p.ini", "[Setup]\nTargetFolder=3\nTargetPath=\xC3\x9C" "ber\n"
                                             "UninstallName=Deinstallieren \xC3\x9C" "ber\n"
                                             "[Entry0]\nKind=1\nFolder=3\nPath=\xC3\x9C" "ber\nSourceDir=tree\n"
                                             "[Entry1]\nKind=2\nFolder=4\nShortcut=\xE6\x97\xA5\xE6\x9C\xAC\n"
                                             "Target=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt\n");
    std::vector<std::string> warnings;
    Project p = LoadProject(project, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // One file for each tree name plus the one in the subfolder; the shortcut entry adds none.
    ASSERT_EQ(p.files.size(), names.size() + 1);
    std::map<std::string, std::string> installed;  // File= -> Path=
    // Only entries that install a file have nFile of 0 or more; the tree has become one such entry
    // per file, each with its own File= and Path=, which the map reads back.
    for (const ScriptEntry& e : p.entries)
        if (e.nFile >= 0)
            installed[EntryValue(e, "File")] = EntryValue(e, "Path");
    for (const std::string& name : names)
        EXPECT_EQ(installed[name], "\xC3\x9C" "ber") << name;
    EXPECT_EQ(installed["na\xC3\xAFve.txt"], "\xC3\x9C" "ber\\caf\xC3\xA9");
}

// One project whose long path must load with a single warning.
struct LongPath {
    const char* name;
    std::string entry;    // after "[Setup]\nTargetFolder=3\n"; its Source= is x.txt
    std::string warning;  // how the warning begins after "p.ini:LINE: "
};

class InstalledNamesWarn : public ::testing::TestWithParam<LongPath> {};

// The setup program installs files and folders of any length, so a path beyond MAX_PATH is read
// with a warning naming the entry and the length. Under folders of the user or the system the
// length is known only on the machine: the warning gives it for a long user name.
TEST_P(InstalledNamesWarn, OfPathsBeyondMaxPathAndReadsTheProject)
{
    ScratchFolder dir;
    dir.Write("x.txt", "x");
    std::string project = dir.Write("p.ini", "[Setup]\nTargetFolder=3\n"
                                             "[Entry0]\nKind=1\nFolder=6\nPath=" + Long(150) + "\nSource=x.txt\n" +
                                             GetParam().entry);
    std::vector<std::string> warnings;
    Project p = LoadProject(project, &warnings);
    // Both files are kept: a long installed path warns, while a long shortcut path refuses the
    // project.
    EXPECT_EQ(p.files.size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    // Only the start is compared, from the line number on, so the rest of the message may vary.
    EXPECT_EQ(warnings[0].rfind(project + ":" + GetParam().warning, 0), 0u) << warnings[0];
}

// Entry0 stays within 259: the Start menu's Programs folder of a user name of 20 characters is
// 84 characters long, and 84 + 151 + 5 is 240.
INSTANTIATE_TEST_SUITE_P(Cases, InstalledNamesWarn, ::testing::Values(
    LongPath{"UserFolder", "[Entry1]\nKind=1\nFolder=7\nPath=" + Long(150) + "\nSource=x.txt\nFile=" + Long(30) + "\n",
             "13: [7]\\" + Long(150) + "\\" + Long(30) + " may be 265 characters long"},
    LongPath{"ProgramFiles", "[Entry1]\nKind=1\nFolder=3\nPath=" + Long(200) + "\\" + Long(30) +
                                 "\nSource=x.txt\nFile=" + Long(11) + "\n",
             "13: the path C:\\Program Files\\" + Long(200) + "\\" + Long(30) + "\\" + Long(11) +
                 " is 260 characters long; shortcuts and many programs stop at 259"},
    LongPath{"WholeFolder", "[Entry1]\nKind=1\nFolder=0\nPath=D:\\" + Long(250) + "\nSource=x.txt\nFile=" + Long(6) + "\n",
             "13: the path D:\\" + Long(250) + "\\" + Long(6) + " is 260 characters long"}),
    [](const ::testing::TestParamInfo<LongPath>& info) { return std::string(info.param.name); });

// Two files of one name in different folders are fine until a target names them.
TEST(InstalledNames, SameNameInTwoFoldersWithoutATargetIsFine)
{
    // app.exe goes to two folders under one name, but nothing names it; main.exe is what Run= and
    // the shortcut name.
    ScratchFolder dir;
    dir.Write("tree/app.exe", "1");
    dir.Write("tree/tools/app.exe", "2");
    dir.Write("main.exe", "3");
    std::string project = dir.Write("p.ini", "[Setup]\nTargetFolder=3\nRun=main.exe\n"
                                             "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSourceDir=tree\n"
                                             "[Entry1]\nKind=1\nFolder=3\nPath=Acme\nSource=main.exe\n"
                                             "[Entry2]\nKind=2\nFolder=7\nTarget=main.exe\n");
    EXPECT_EQ(LoadProject(project, nullptr).files.size(), 3u);
}

// Utf16Length counts UTF-16 code units and FoldedName folds case for comparing names; both keep
// going on bytes that are not UTF-8.
TEST(WindowsNames, MeasuresAndFoldsLikeWindows)
{
    struct Case {
        std::string name;
        size_t nUtf16;
        std::string folded;
    };
    // A four-byte sequence is two units, a surrogate pair; some letters stay as they are, one
    // two-letter name folds to the same letter twice, and the stray byte 0xFF counts as one unit
    // and is left unfolded.
    for (const Case& c : {Case{"Acme.EXE", 8, "acme.exe"}, Case{"\xC3\x84" "B", 2, "\xC3\xA4" "b"},
                          Case{"\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"}, Case{"\xCE\xA3\xCF\x82", 2, "\xCF\x83\xCF\x83"},
                          Case{"\xC4\xB0", 1, "\xC4\xB0"}, Case{"\xC5\xB8", 1, "\xC3\xBF"}, Case{"x\xFFy", 3, "x\xFFy"}}) {
        EXPECT_EQ(Utf16Length(c.name), c.nUtf16) << c.name;
        EXPECT_EQ(FoldedName(c.name), c.folded) << c.name;
    }
    // IsUtf8 refuses each of these byte sequences; a name holding one is refused with 'is not
    // valid UTF-8'.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(IsUtf8(bad)) << bad;
    // The name limit counts UTF-16 code units, not bytes: 255 two-byte letters are taken, 128
    // letters beyond U+FFFF (256 units) are not.
    std::string e255, emoji128;
    // 255 two-byte letters make 510 bytes but only 255 units, which is within the limit.
    for (int i = 0; i < 255; ++i)
        e255 += "\xC3\xA9";
    // 128 four-byte letters make 512 bytes and 256 units, one unit too many.
    for (int i = 0; i < 128; ++i)
        emoji128 += "\xF0\x9F\x98\x80";
    // An empty problem means the name is taken.
    EXPECT_EQ(NameProblem(e255), "");
    EXPECT_EQ(NameProblem(Long(255)), "");
    // The full message; the refused-name case above checks only its first part.
    EXPECT_EQ(NameProblem(emoji128), "is 256 characters long; Windows allows 255 in one name");
}
