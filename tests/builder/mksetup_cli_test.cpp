// The real mksetup on real files: builds that list, verify and extract to the source tree,
// reproducibility, every kind of bad input, damaged output found by verify, init, help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "image/file_packer.h"
#include "installed_tree.h"
#include "publisher.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "tool_run.h"

namespace fs = std::filesystem;

// One build layout. setupKeys are extra project keys handed to Publisher::Project.
struct BuildCase {
    const char* name;
    const char* setupKeys;
    // The number of setupN.vol files expected beside setup.exe. A value of 2 means setup2.vol and
    // setup3.vol.
    size_t volumes;  // continuation volumes expected
};

class MksetupBuild : public ::testing::TestWithParam<BuildCase> {};

// Each layout must do four things. Its output folder holds exactly the expected files. verify
// counts 5 files in volumes+1 parts. list shows the script's keys. Native extraction gives back
// the app tree byte for byte.
TEST_P(MksetupBuild, ListsVerifiesAndCarriesTheSourceTreeExactly)
{
    Publisher pub;
    pub.Project(GetParam().setupKeys);
    ToolRun build = pub.Build();
    ASSERT_EQ(build.exitCode, 0) << build.err;

    std::vector<std::string> expected = {"setup.exe"};
    for (size_t v = 0; v < GetParam().volumes; ++v)
        expected.push_back("setup" + std::to_string(v + 2) + ".vol");
    // Sorted before the comparison, because EXPECT_EQ on vectors compares element by element in
    // order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pub.dir.List("out"), expected);  // and no staging folder left behind

    ToolRun verify = RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path());
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    // Only the prefix "part" is matched, so one text covers both "1 part" and "3 parts".
    EXPECT_NE(verify.out.find("OK (5 files, " + std::to_string(GetParam().volumes + 1) + " part"), std::string::npos)
        << verify.out;

    ToolRun list = RunMksetup({"list", "out/setup.exe"}, pub.dir.Path());
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The script records Entries=6 while verify counts 5 files, so one entry is not a file.
    for (const char* text : {"Entry1 [3]\\Acme\\data\\levels\\one.dat", "setup script", "uninstall program",
                             "Target=Acme.exe", "Welcome\\nto Acme", "Entries=6"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text << " missing in\n" << list.out;

    ScratchFolder work;
    // Equal maps mean every source file comes back with its exact bytes under Acme\, and no extra
    // file does.
    EXPECT_EQ(ExtractInstalledFiles(pub.dir / "out/setup.exe", work), ReadTree(pub.dir / "app", "Acme\\"));
}

// The lambda turns each case's name into the test name. With a 64k VolumeSize, English alone needs
// 2 volumes and every language needs 3.
INSTANTIATE_TEST_SUITE_P(Layouts, MksetupBuild, ::testing::Values(
    BuildCase{"OneFile", "", 0},
    BuildCase{"Stored", "Compression=0\n", 0},
    // English alone: the language pack would take room in setup.exe and move the cut.
    BuildCase{"Spanned", "VolumeSize=64k\nLanguages=en\n", 2},
    BuildCase{"SpannedStored", "VolumeSize=100k\nCompression=0\nLanguages=en\n", 3},
    BuildCase{"SpannedWithEveryLanguage", "VolumeSize=64k\n", 3}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// Files above the in-memory limit are compressed too (through spill files in the staging folder),
// and one that does not shrink is stored; both come back exactly.
TEST(Mksetup, CompressesLargeFilesAndStoresLargeNoise)
{
    Publisher pub;
    // Both files are 4096 bytes over kInMemoryLimit, so each goes through the large-file path.
    const size_t nLarge = size_t(kInMemoryLimit) + 4096;
    pub.dir.Write("app/large.log", TextBytes(nLarge, 11));
    // The text bytes shrink under compression, while the random bytes do not and are stored.
    pub.dir.Write("app/large.bin", RandomBytes(nLarge, 12));
    pub.Project("");
    ToolRun build = pub.Build();
    ASSERT_EQ(build.exitCode, 0) << build.err;
    // Without VolumeSize, everything, large files included, stays in setup.exe.
    EXPECT_EQ(pub.dir.List("out"), std::vector<std::string>{"setup.exe"});
    // The noise is stored whole, the text shrinks to well under half.
    EXPECT_LT(fs::file_size(pub.dir / "out/setup.exe"), nLarge + nLarge / 2);

    ToolRun verify = RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path());
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    ScratchFolder work;
    // The maps are compared with == inside EXPECT_TRUE, so a mismatch prints none of their
    // contents, which run past kInMemoryLimit in size.
    EXPECT_TRUE(ExtractInstalledFiles(pub.dir / "out/setup.exe", work) == ReadTree(pub.dir / "app", "Acme\\"));
}

// The same project is built with -j 1 and with -j 8 into two folders. Equal names and bytes show
// that the job count does not change the output.
TEST(Mksetup, SameInputsGiveIdenticalBytes)
{
    Publisher pub;
    pub.Project("VolumeSize=64k\n");
    fs::create_directories(pub.dir / "again");
    ASSERT_EQ(pub.Build({"-j", "1"}).exitCode, 0);
    ASSERT_EQ(pub.Build({"-j", "8"}, "again/setup.exe").exitCode, 0);
    std::vector<std::string> names = pub.dir.List("out");
    ASSERT_EQ(names, pub.dir.List("again"));
    // More than one file means the volumes are compared too, not only setup.exe.
    ASSERT_GT(names.size(), 1u);
    for (const std::string& name : names)
        EXPECT_TRUE(ReadFileBytes(pub.dir / ("out/" + name)) == ReadFileBytes(pub.dir / ("again/" + name))) << name;
}

struct BadInput {
    const char* name;
    const char* project;            // the project file's text ("" keeps the standard one)
    std::vector<std::string> args;  // replaces the standard build arguments when not empty
    const char* message;            // part of the error message
};

class MksetupRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(MksetupRejects, WithExitCodeTwoAndNoOutput)
{
    const BadInput& bad = GetParam();
    Publisher pub;
    // An empty project text writes the standard project through Project("").
    if (*bad.project)
        pub.dir.Write("p.ini", bad.project);
    else
        pub.Project("");
    std::vector<std::string> args = bad.args;
    // The standard arguments used when a case gives none.
    if (args.empty())
        args = {"build", "p.ini", "-o", "out/setup.exe", "--stub", "stub.exe", "-q"};
    ToolRun run = RunMksetup(args, pub.dir.Path());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    // A rejected build must leave out empty. The message after << is built only when the check
    // fails, when the list is not empty, so front() then has an element.
    EXPECT_TRUE(pub.dir.List("out").empty()) << "left behind: " << pub.dir.List("out").front();
}

const char kHead[] = "[Setup]\nTargetFolder=3\nUninstaller=uninst.exe\n";

INSTANTIATE_TEST_SUITE_P(Cases, MksetupRejects, ::testing::Values(
    BadInput{"MissingSource", "[Setup]\nTargetFolder=3\n[Entry0]\nKind=1\nFolder=3\nSource=app/nope.exe\n", {},
             "p.ini:6: cannot read app/nope.exe: No such file or directory"},
    BadInput{"UnknownKind", "[Setup]\nTargetFolder=3\n[Entry0]\nKind=5\nFolder=3\n", {}, "p.ini:4: unknown entry kind '5'"},
    BadInput{"ShortcutToNothing", "[Setup]\nTargetFolder=3\n[Entry0]\nKind=2\nFolder=7\nTarget=Acme.exe\n", {},
             "p.ini:6: shortcut target 'Acme.exe' is not installed"},
    BadInput{"NumberOutOfRange", "[Setup]\nTargetFolder=3\nCompression=12\n", {}, "p.ini:3: Compression=12 is out of range"},
    BadInput{"ProductIdTheLogCannotRecord", "[Setup]\nTargetFolder=3\nProductId=Acme=Editor\n", {},
             "p.ini:3: ProductId=Acme=Editor holds '=', which the installation log cannot record"},
    BadInput{"MissingStub", "", {"build", "p.ini", "-o", "out/setup.exe", "--stub", "nostub.exe"},
             "setup program stub: cannot read nostub.exe"},
    BadInput{"StubIsAFolder", "", {"build", "p.ini", "-o", "out/setup.exe", "--stub", "app"},
             "setup program stub: cannot read app"},
    BadInput{"MissingUninstaller", "[Setup]\nTargetFolder=3\nUninstaller=none.exe\n", {}, "uninstall program: cannot read"},
    BadInput{"VolumeTooSmallForStub", "", {"build", "p.ini", "-o", "out/setup.exe", "--stub", "stub.exe", "--volume-size", "2k"},
             "is smaller than the setup program without data"},
    BadInput{"GivenPartSum", "[Setup]\nTargetFolder=3\nvolume2crc=0A1B2C3D\n", {}, "p.ini:3: volume2crc is computed by mksetup"},
    BadInput{"GivenBuildId", "[Setup]\nTargetFolder=3\nBuildId=0123456789ABCDEF\n", {}, "p.ini:3: BuildId is computed"},
    BadInput{"GivenLanguagePack", "[Setup]\nTargetFolder=3\nLanguagePack=3000\n", {}, "p.ini:3: LanguagePack is computed"},
    BadInput{"LanguageNotSpoken", "[Setup]\nTargetFolder=3\nLanguages=de, xx\n", {},
             "p.ini:3: Languages names 'xx', which the setup program does not speak"},
    BadInput{"TextInALanguageNotSpoken", "[Setup]\nTargetFolder=3\nTitle.de=Acme\nTitle.klingon=Acme\n", {},
             "p.ini:4: Title.klingon: 'klingon' is no language the setup program speaks"},
    BadInput{"GivenFileSum", "[Setup]\nTargetFolder=3\n[Entry0]\nKind=1\nFolder=3\nSource=app/Acme.exe\nCRC=0A1B2C3D\n",
             {}, "p.ini:7: CRC is computed by mksetup"},
    BadInput{"SignWithoutKey", "", {"build", "p.ini", "-o", "out/setup.exe", "--stub", "stub.exe", "--sign", "c.pem"},
             "--sign needs a value"},
    BadInput{"SignWithMissingCertificate", "",
             {"build", "p.ini", "-o", "out/setup.exe", "--stub", "stub.exe", "--sign", "none.pem", "none.key"},
             "signing certificate: cannot read none.pem"},
    BadInput{"BadVolumeSizeOption", "", {"build", "p.ini", "-o", "out/setup.exe", "--volume-size", "lots"}, "--volume-size lots"},
    BadInput{"MissingProject", "", {"build", "nothere.ini", "-o", "out/setup.exe"}, "cannot read nothere.ini"},
    BadInput{"UnknownOption", "", {"build", "p.ini", "--fast"}, "unexpected argument '--fast'"},
    BadInput{"UnknownCommand", "", {"pack", "p.ini"}, "unknown command 'pack'"},
    BadInput{"NotASetupProgram", "", {"verify", "stub.exe"}, "stub.exe: not a setup program"},
    BadInput{"InitWithoutExe", "", {"init", "app/data", "-o", "out/x.ini", "--title", "X"}, "no .exe"},
    BadInput{"InitWithoutTitle", "", {"init", "app", "-o", "out/x.ini"}, "--title is required"},
    BadInput{"InitPublisherOfTwoLines", "", {"init", "app", "-o", "out/x.ini", "--title", "X", "--publisher", "A\nB"},
             "the publisher must be one line"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// A file of 0x80000000 bytes, 2147483648, is one byte more than the 2147483647 an entry's size
// field holds.
TEST(Mksetup, RejectsFileBeyondTheSizeFields)
{
    Publisher pub;
    // The file is made empty here, then grown by truncate to the size under test.
    std::string big = pub.dir.Write("big.bin", "");
    ASSERT_EQ(truncate(big.c_str(), 0x80000000LL), 0);  // sparse: no disk space used
    pub.dir.Write("p.ini", std::string(kHead) + "[Entry0]\nKind=1\nFolder=3\nSource=big.bin\n");
    ToolRun run = pub.Build();
    // Exit code 2, the same as the other rejected inputs, and no output is left behind.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("p.ini:7: big.bin is 2147483648 bytes; an entry holds at most 2147483647"), std::string::npos)
        << run.err;
    EXPECT_TRUE(pub.dir.List("out").empty());
}

// One kind of damage. apply changes the built output in place, and problem is a text that verify
// must print.
struct Damage {
    const char* name;
    void (*apply)(const ScratchFolder& dir);
    const char* problem;
};

class MksetupVerify : public ::testing::TestWithParam<Damage> {};

TEST_P(MksetupVerify, FindsDamage)
{
    Publisher pub;
    // English alone: the script right after the stub, where CorruptScript damages it.
    pub.Project("VolumeSize=64k\nLanguages=en\n");
    ASSERT_EQ(pub.Build().exitCode, 0);
    // The damage functions name these three files, so the layout is checked before any of them
    // runs.
    ASSERT_EQ(pub.dir.List("out"), (std::vector<std::string>{"setup.exe", "setup2.vol", "setup3.vol"}));
    GetParam().apply(pub.dir);
    ToolRun run = RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(GetParam().problem), std::string::npos) << run.out;
}

// Damages one byte, counted from the end when nAt is negative.
void Flip(const std::string& path, long nAt)
{
    std::string bytes = ReadFileBytes(path);
    // A negative nAt counts back from the size: -5000 on setup3.vol flips the byte 5000 before its
    // end. XOR with 0x55 always changes the byte.
    bytes[nAt < 0 ? bytes.size() + nAt : size_t(nAt)] ^= 0x55;
    // The temporary stream writes the whole file and closes it at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, MksetupVerify, ::testing::Values(
    Damage{"MissingVolume", [](const ScratchFolder& d) { fs::remove(d / "out/setup3.vol"); }, "setup3.vol: missing"},
    Damage{"SwappedVolumes",
           [](const ScratchFolder& d) {
               // Three renames through the temporary name x swap the two volumes. verify then
               // finds volume 3's trailer in setup2.vol.
               fs::rename(d / "out/setup2.vol", d / "out/x");
               fs::rename(d / "out/setup3.vol", d / "out/setup2.vol");
               fs::rename(d / "out/x", d / "out/setup3.vol");
           },
           "setup2.vol: it is volume 3, not 2"},
    Damage{"TruncatedLastVolume",
           [](const ScratchFolder& d) {
               std::string last = d / "out/setup3.vol";
               std::string bytes = ReadFileBytes(last);
               // This keeps the first 1000 bytes and the final 8. The volume still ends in its
               // trailer, but its data is cut short, so an entry fails.
               std::ofstream(last, std::ios::binary) << bytes.substr(0, 1000) + bytes.substr(bytes.size() - 8);
           },
           "Entry"},
    Damage{"CorruptScript", [](const ScratchFolder& d) { Flip(d / "out/setup.exe", 3002 + 16 + 50); }, "setup script: "},
    Damage{"CorruptFileInVolume", [](const ScratchFolder& d) { Flip(d / "out/setup3.vol", -5000); }, "Entry"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The project init writes must build without warnings, verify, and extract to the app tree. The
// shortcut it adds is checked through Kind=2 and Folder=7.
TEST(Mksetup, InitWritesAProjectThatBuilds)
{
    Publisher pub;
    pub.dir.Write("app/tools/Helper.exe", "MZ helper");
    ToolRun init = RunMksetup({"init", "app", "-o", "acme.ini", "--title", "Acme"}, pub.dir.Path());
    ASSERT_EQ(init.exitCode, 0) << init.err;
    std::string project = ReadFileBytes(pub.dir / "acme.ini");
    for (const char* text : {"TargetFolder=3\n", "TargetPath=Acme\n", "SourceDir=app\n", "Kind=2\nFolder=7\n",
                             "Target=Acme.exe\n", "ProductId=Acme\n", "Publisher=Acme\n", "Version=1.0\n",
                             "ProtectFolders=1\n"})
        EXPECT_NE(project.find(text), std::string::npos) << text << " missing in\n" << project;

    ToolRun build = RunMksetup({"build", "acme.ini", "-o", "out/setup.exe", "--stub", "stub.exe",
                                "--uninstaller", "uninst.exe", "-q"}, pub.dir.Path());
    ASSERT_EQ(build.exitCode, 0) << build.err;
    // The keys of the list of installed programs are the builder's own: no warning about them.
    EXPECT_EQ(build.err.find("unknown key"), std::string::npos) << build.err;
    EXPECT_EQ(RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path()).exitCode, 0);
    ScratchFolder work;
    EXPECT_EQ(ExtractInstalledFiles(pub.dir / "out/setup.exe", work), ReadTree(pub.dir / "app", "Acme\\"));
}

// The label of the main dialog's default button, as the user reads it ("&Install" gives "Install").
static std::string MainDialogButton()
{
    // The label is read from the dialog resource in the source tree, so the check follows any
    // change to the button.
    std::string rc = ReadFileBytes(std::string(ONESETUP_SOURCE_DIR) + "/src/res/setup.rc");
    size_t nDialog = rc.find("IDD_SETUP DIALOGEX");
    // The search starts at the dialog header, so the first default button after it is found. A
    // search from npos gives npos again.
    size_t nButton = rc.find("DEFPUSHBUTTON", nDialog);
    size_t nOpen = rc.find('"', nButton), nClose = rc.find('"', nOpen + 1);
    if (nDialog == std::string::npos || nButton == std::string::npos || nClose == std::string::npos)
        return "(no default button in setup.rc)";
    std::string label = rc.substr(nOpen + 1, nClose - nOpen - 1);
    // Every '&' is removed, so "&Install" gives "Install".
    label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
    return label;
}

// The intro a new project gets tells the user to press the button the main dialog shows.
TEST(Mksetup, InitIntroNamesTheButtonOfTheMainDialog)
{
    Publisher pub;
    ASSERT_EQ(RunMksetup({"init", "app", "-o", "acme.ini", "--title", "Acme"}, pub.dir.Path()).exitCode, 0);
    std::string project = ReadFileBytes(pub.dir / "acme.ini");
    size_t nIntro = project.find("\nIntro=");
    ASSERT_NE(nIntro, std::string::npos) << project;
    // This takes the whole Intro= line, from just after its newline to the next one.
    std::string intro = project.substr(nIntro + 1, project.find('\n', nIntro + 1) - nIntro - 1);
    // The trailing space makes the whole label match, not just a prefix of a longer word.
    EXPECT_NE(intro.find("Press " + MainDialogButton() + " "), std::string::npos) << intro;
}

// -o into folders that do not exist yet makes them, for the project and for the setup program.
TEST(Mksetup, OutputFoldersAreMadeWhereMissing)
{
    Publisher pub;
    // Neither projects nor dist/1.0 exists beforehand, so both init and build must make them.
    ToolRun init = RunMksetup({"init", "app", "-o", "projects/acme.ini", "--title", "Acme"}, pub.dir.Path());
    ASSERT_EQ(init.exitCode, 0) << init.err;
    ToolRun build = RunMksetup({"build", "projects/acme.ini", "-o", "dist/1.0/setup.exe", "--stub", "stub.exe",
                                "--uninstaller", "uninst.exe", "-q"}, pub.dir.Path());
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(pub.dir.List("dist/1.0"), std::vector<std::string>{"setup.exe"});
    EXPECT_EQ(RunMksetup({"verify", "dist/1.0/setup.exe"}, pub.dir.Path()).exitCode, 0);
}

TEST(Mksetup, InitMakesTheProductIdFromTheTitleAndTakesThePublisher)
{
    struct Case {
        std::vector<std::string> extra;
        const char* productId;
        const char* publisher;
    };
    // Runs of other characters become one hyphen, with none at the ends. Bytes outside ASCII are
    // dropped. A title with nothing left gives "Product". Without --publisher, the publisher is
    // the title as typed.
    const Case cases[] = {
        {{"--title", "Acme Editor 2.1"}, "ProductId=Acme-Editor-2.1\n", "Publisher=Acme Editor 2.1\n"},
        {{"--title", " Acme (beta) x-64 ", "--publisher", "Acme Corp."}, "ProductId=Acme-beta-x-64\n",
         "Publisher=Acme Corp.\n"},
        {{"--title", "\xC3\x9C" "ber & Co"}, "ProductId=ber-Co\n", "Publisher=\xC3\x9C" "ber & Co\n"},
        {{"--title", "\xC3\xA9t\xC3\xA9 & ()"}, "ProductId=t\n", "Publisher=\xC3\xA9t\xC3\xA9 & ()\n"},
        {{"--title", "+ + +"}, "ProductId=Product\n", "Publisher=+ + +\n"},
    };
    for (const Case& c : cases) {
        Publisher pub;
        std::vector<std::string> args = {"init", "app", "-o", "p2.ini", "--main", "Acme.exe"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ToolRun init = RunMksetup(args, pub.dir.Path());
        // Streaming productId names the case that failed, since every case uses the same file
        // name.
        ASSERT_EQ(init.exitCode, 0) << c.productId << init.err;
        std::string project = ReadFileBytes(pub.dir / "p2.ini");
        EXPECT_NE(project.find(c.productId), std::string::npos) << project;
        EXPECT_NE(project.find(c.publisher), std::string::npos) << project;
    }
}

// Each command's --help, and --version, exits with 0 and prints its usage or version line on
// standard output.
TEST(Mksetup, HelpAndVersion)
{
    ScratchFolder dir;
    struct Case { std::vector<std::string> args; const char* text; };
    // "mksetup 1." matches any version that starts with 1.
    for (const Case& c : {Case{{"--help"}, "usage: mksetup COMMAND"}, Case{{"--version"}, "mksetup 1."},
                          Case{{"build", "--help"}, "usage: mksetup build"}, Case{{"list", "--help"}, "usage: mksetup list"},
                          Case{{"verify", "--help"}, "usage: mksetup verify"}, Case{{"init", "--help"}, "usage: mksetup init"}}) {
        ToolRun run = RunMksetup(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << c.args[0];
        EXPECT_NE(run.out.find(c.text), std::string::npos) << run.out;
    }
}
