// The entries of a setup script carried out one after the other: files, shortcuts, deletions.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "support/archive_entries.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

using Replacements = std::vector<std::pair<std::string, std::string>>;

struct ShortcutExpectation {
    std::string link;  // all paths may use %S for the scratch folder
    std::string target;
    std::string arguments;
};

// One script run as the install run runs it: entries in order up to the first false result.
struct EntryCase {
    const char* name;
    int nEntryCount;                // the script's entry count
    std::string entries;            // the entry sections; %S scratch folder, %A %B %G offsets, %L a long name
    std::vector<bool> results;      // one per entry carried out
    std::map<std::string, char> files;  // path -> 'A', 'B' or '0' (empty): must exist with that content
    std::vector<std::string> absent;    // paths of files or folders that must not exist
    std::vector<std::string> folders;   // folders that must exist
    std::vector<std::string> log;       // the log's lines, sorted, "Section|path=1"
    std::map<std::string, std::string> installed;  // the installed-files map, exactly
    std::vector<ShortcutExpectation> shortcuts;
};

const std::string kContentA = "alpha content\r\n";
const std::string kContentB = TextBytes(5000, 3);

void RunCase(const EntryCase& c)
{
    SCOPED_TRACE(c.name);
    ScriptedInstaller fixture;
    const ScratchFolder& scratch = fixture.scratch;
    TestInstaller& installer = fixture.installer;
    std::string data = scratch / "data.arc";
    ArchiveWriter writer;
    writer.Open(data);
    writer.AppendRaw("no entry here", 13);
    int32_t nOffsetA = AppendStored(writer, kContentA.data(), kContentA.size());
    int32_t nOffsetB = AppendCompressed(writer, kContentB.data(), kContentB.size());
    writer.Close();

    const Replacements replacements = {
        {"%S", scratch.Path()}, {"%A", std::to_string(nOffsetA)}, {"%B", std::to_string(nOffsetB)},
        {"%G", "3"}, {"%L", std::string(250, 'n')}};
    auto expand = [&](const std::string& text) { return Substitute(text, replacements); };

    fixture.WriteScript("Entries=" + std::to_string(c.nEntryCount) + "\r\n" + expand(c.entries));

    CFile dataFile;
    ASSERT_TRUE(dataFile.Open(data.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    std::vector<bool> results;
    for (int i = 0; i < installer.GetEntryCount(); ++i) {
        bool bResult = installer.InstallEntry(installer.GetEntrySection(i + 1), WholeArchive(dataFile));
        results.push_back(bResult);
        if (!bResult)
            break;
    }
    EXPECT_EQ(results, c.results);

    for (const auto& [path, content] : c.files) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(FileExists(expand(path)));
        EXPECT_EQ(ReadFileBytes(expand(path)), content == 'A' ? kContentA : content == 'B' ? kContentB : "");
    }
    for (const std::string& path : c.absent)
        EXPECT_EQ(GetFileAttributesA(expand(path).c_str()), INVALID_FILE_ATTRIBUTES) << path;
    for (const std::string& path : c.folders)
        EXPECT_TRUE(FolderExists(expand(path))) << path;

    std::vector<std::string> expectedLog;
    for (const std::string& line : c.log)
        expectedLog.push_back(expand(line));
    EXPECT_EQ(SortedIniLines(fixture.log), expectedLog);

    // The names of the installed file entries, each found with its latest path.
    std::set<std::string> names;
    for (const auto& file : installer.m_installedFiles)
        names.insert(installer.m_script.GetString(installer.GetEntrySection(file.nEntry).str(), "File", ""));
    EXPECT_EQ(names.size(), c.installed.size());
    for (const auto& [name, path] : c.installed) {
        CString strPath;
        EXPECT_TRUE(installer.FindInstalledFile(name.c_str(), &strPath)) << name;
        EXPECT_EQ(strPath, expand(path).c_str()) << name;
    }

    for (const ShortcutExpectation& s : c.shortcuts) {
        SCOPED_TRACE(s.link);
        ShortcutContent content = ReadShortcut(expand(s.link));
        EXPECT_EQ(content.target, expand(s.target));
        EXPECT_EQ(content.arguments, s.arguments);
    }
}

// Folder code 0 has no base folder, so Path=%S... puts everything in the scratch folder.
const char kFileA[] = "Kind=1\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n";

}  // namespace

TEST(InstallEntry, EntriesOfEveryKindAndEveryFailure)
{
    const EntryCase cases[] = {
        {"kinds 0, 3, missing kind and missing section do nothing", 4,
         "[Entry0]\r\nKind=0\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n"
         "[Entry1]\r\nKind=3\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n"
         "[Entry2]\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n",
         {true, true, true, true}, {}, {"%Sapp"}, {}, {}, {}, {}},
        {"file entries: stored and compressed, the whole folder chain made, files recorded without folders", 2,
         std::string("[Entry0]\r\n") + kFileA +
             "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=%Sacme\\bin\\x\r\nFile=b.dat\r\nOffset=%B\r\n",
         {true, true}, {{"%Sapp\\a.txt", 'A'}, {"%Sacme\\bin\\x\\b.dat", 'B'}}, {}, {},
         {"Files|%Sacme\\bin\\x\\b.dat=1", "Files|%Sapp\\a.txt=1"},
         {{"a.txt", "%Sapp\\a.txt"}, {"b.dat", "%Sacme\\bin\\x\\b.dat"}}, {}},
        {"file entry without offset fails and does nothing", 1,
         "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\n", {false}, {}, {"%Sapp"}, {}, {}, {}, {}},
        {"file entry with offset -1 fails", 1,
         "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=-1\r\n", {false}, {}, {"%Sapp"}, {},
         {}, {}, {}},
        {"file entry without folder code fails", 1,
         "[Entry0]\r\nKind=1\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n", {false}, {}, {"%Sapp"}, {}, {}, {}, {}},
        {"file entry with folder code -1 fails", 1,
         "[Entry0]\r\nKind=1\r\nFolder=-1\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\n", {false}, {}, {"%Sapp"}, {},
         {}, {}, {}},
        {"shortcut entry without folder code fails", 2,
         std::string("[Entry0]\r\n") + kFileA + "[Entry1]\r\nKind=2\r\nPath=%Smenu\r\nTarget=a.txt\r\n",
         {true, false}, {{"%Sapp\\a.txt", 'A'}}, {"%Smenu"}, {}, {"Files|%Sapp\\a.txt=1"}, {{"a.txt", "%Sapp\\a.txt"}},
         {}},
        {"delete entry without folder code fails and deletes nothing", 2,
         std::string("[Entry0]\r\n") + kFileA + "[Entry1]\r\nKind=4\r\nPath=%Sapp\r\nFile=a.txt\r\n",
         {true, false}, {{"%Sapp\\a.txt", 'A'}}, {}, {}, {"Files|%Sapp\\a.txt=1"}, {{"a.txt", "%Sapp\\a.txt"}}, {}},
        {"shortcut entry with empty target fails after making its folder", 1,
         "[Entry0]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\\acme\r\nShortcut=Acme\r\n", {false}, {},
         {"%Smenu\\acme\\Acme.lnk"}, {"%Smenu\\acme"}, {}, {}, {}},
        {"shortcut to a file installed by a later entry fails", 2,
         "[Entry0]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nTarget=a.txt\r\n[Entry1]\r\n" + std::string(kFileA),
         {false}, {}, {"%Sapp", "%Smenu\\Shortcut.lnk"}, {"%Smenu"}, {}, {}, {}},
        {"target lookup is case-sensitive", 2,
         std::string("[Entry0]\r\n") + kFileA + "[Entry1]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nTarget=A.TXT\r\n",
         {true, false}, {{"%Sapp\\a.txt", 'A'}}, {"%Smenu\\Shortcut.lnk"}, {"%Smenu"}, {"Files|%Sapp\\a.txt=1"},
         {{"a.txt", "%Sapp\\a.txt"}}, {}},
        {"a later file of the same name wins; shortcuts record link and folder once each", 4,
         std::string("[Entry0]\r\n") + kFileA +
             "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=%Sapp2\r\nFile=a.txt\r\nOffset=%B\r\n"
             "[Entry2]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nShortcut=Acme\r\nTarget=a.txt\r\nArgs=-x \"y z\"\r\n"
             "[Entry3]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nTarget=a.txt\r\n",
         {true, true, true, true}, {{"%Sapp\\a.txt", 'A'}, {"%Sapp2\\a.txt", 'B'}}, {}, {},
         {"Files|%Sapp2\\a.txt=1", "Files|%Sapp\\a.txt=1", "Folders|%Smenu\\=1", "Shortcuts|%Smenu\\Acme.lnk=1",
          "Shortcuts|%Smenu\\Shortcut.lnk=1"},
         {{"a.txt", "%Sapp2\\a.txt"}},
         {{"%Smenu\\Acme.lnk", "%Sapp2\\a.txt", "-x \"y z\""}, {"%Smenu\\Shortcut.lnk", "%Sapp2\\a.txt", ""}}},
        {"a delete keeps the name: a later shortcut points to the deleted file; deleting a missing file succeeds", 4,
         std::string("[Entry0]\r\n") + kFileA + "[Entry1]\r\nKind=4\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\n" +
             "[Entry2]\r\nKind=4\r\nFolder=0\r\nPath=%Snowhere\r\nFile=x.txt\r\n" +
             "[Entry3]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nShortcut=Gone\r\nTarget=a.txt\r\n",
         {true, true, true, true}, {}, {"%Sapp\\a.txt", "%Snowhere"}, {"%Sapp"},
         {"Files|%Sapp\\a.txt=1", "Folders|%Smenu\\=1", "Shortcuts|%Smenu\\Gone.lnk=1"}, {{"a.txt", "%Sapp\\a.txt"}},
         {{"%Smenu\\Gone.lnk", "%Sapp\\a.txt", ""}}},
        {"Log=0 installs and maps without recording; Log=5 counts as true", 2,
         "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=%Sapp\r\nFile=a.txt\r\nOffset=%A\r\nLog=0\r\n"
         "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=%Sapp\r\nFile=b.dat\r\nOffset=%B\r\nLog=5\r\n",
         {true, true}, {{"%Sapp\\a.txt", 'A'}, {"%Sapp\\b.dat", 'B'}}, {}, {}, {"Files|%Sapp\\b.dat=1"},
         {{"a.txt", "%Sapp\\a.txt"}, {"b.dat", "%Sapp\\b.dat"}}, {}},
        {"a shortcut that cannot be written fails with link and folder already recorded", 2,
         std::string("[Entry0]\r\n") + kFileA + "[Entry1]\r\nKind=2\r\nFolder=0\r\nPath=%Smenu\r\nShortcut=%L\r\nTarget=a.txt\r\n",
         {true, false}, {{"%Sapp\\a.txt", 'A'}}, {"%Smenu\\%L.lnk"}, {"%Smenu"},
         {"Files|%Sapp\\a.txt=1", "Folders|%Smenu\\=1", "Shortcuts|%Smenu\\%L.lnk=1"}, {{"a.txt", "%Sapp\\a.txt"}},
         {}},
    };
    for (const EntryCase& c : cases)
        RunCase(c);
}

TEST(InstallEntry, SectionsAtOrBeyondTheCountAreNeverVisited)
{
    const EntryCase c = {"count 1 of 2 sections", 1,
                         std::string("[Entry0]\r\n") + kFileA +
                             "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=%Sother\r\nFile=b.dat\r\nOffset=%B\r\n",
                         {true}, {{"%Sapp\\a.txt", 'A'}}, {"%Sother"}, {}, {"Files|%Sapp\\a.txt=1"},
                         {{"a.txt", "%Sapp\\a.txt"}}, {}};
    RunCase(c);
}
