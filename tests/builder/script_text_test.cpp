// The setup script a build carries.
#include <gtest/gtest.h>

#include "image/script_text.h"
#include "project/ini_document.h"

TEST(ScriptText, NumbersEntriesAndPlacesOffsets)
{
    Project p;
    p.mainKeys = {{"Title", "Acme"}, {"TargetFolder", "3"}};
    p.entries.push_back(ScriptEntry{{{"Kind", "1"}, {"Folder", "3"}, {"File", "a.exe"}, {"Log", "0"}}, 1});
    p.entries.push_back(ScriptEntry{{{"Kind", "2"}, {"Folder", "7"}, {"Target", "a.exe"}}, -1});
    p.entries.push_back(ScriptEntry{{{"Kind", "1"}, {"Folder", "3"}, {"Path", "x"}, {"File", "b"}}, 0});
    p.extraSections.push_back(ScriptSection{"Notes", {{"k", "v"}}});

    std::string text = RenderScript(p, {12345, 0});
    EXPECT_EQ(text,
              "\xEF\xBB\xBF[Setup]\r\nTitle=Acme\r\nTargetFolder=3\r\nEntries=3\r\n"
              "\r\n[Entry0]\r\nKind=1\r\nFolder=3\r\nFile=a.exe\r\nOffset=0\r\nLog=0\r\n"
              "\r\n[Entry1]\r\nKind=2\r\nFolder=7\r\nTarget=a.exe\r\n"
              "\r\n[Entry2]\r\nKind=1\r\nFolder=3\r\nPath=x\r\nFile=b\r\nOffset=12345\r\n"
              "\r\n[Notes]\r\nk=v\r\n");
    // And it reads back as INI.
    IniDocument doc = ParseIniText(text, "script");
    EXPECT_EQ(doc.Find("entry2")->Find("offset")->value, "12345");
}

// A file of a SourceDir tree keeps its section's keys shared; its text is that of the same keys
// written out, Path and File after Kind and Folder, and no Path when it has none.
TEST(ScriptText, TreeFilesShareTheirSectionsKeys)
{
    auto treeKeys = std::make_shared<std::vector<ScriptKey>>(
        std::vector<ScriptKey>{{"Kind", "1"}, {"Folder", "3"}, {"Log", "0"}, {"Note", "n"}});
    Project shared;
    Project written;
    for (const char* subPath : {"Acme\\bin", ""}) {
        ScriptEntry entry;
        entry.treeKeys = treeKeys;
        entry.subPath = subPath;
        entry.fileName = "a.dll";
        entry.nFile = 0;
        shared.entries.push_back(entry);
        std::vector<ScriptKey> keys = {{"Kind", "1"}, {"Folder", "3"}};
        if (*subPath)
            keys.push_back({"Path", subPath});
        keys.insert(keys.end(), {{"File", "a.dll"}, {"Log", "0"}, {"Note", "n"}});
        written.entries.push_back(ScriptEntry{keys, 0});
    }
    std::string text = RenderScript(shared, {77});
    EXPECT_EQ(text, RenderScript(written, {77}));
    EXPECT_NE(text.find("[Entry0]\r\nKind=1\r\nFolder=3\r\nPath=Acme\\bin\r\nFile=a.dll\r\nOffset=77\r\nLog=0\r\n"
                        "Note=n\r\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("[Entry1]\r\nKind=1\r\nFolder=3\r\nFile=a.dll\r\nOffset=77\r\nLog=0\r\nNote=n\r\n"),
              std::string::npos) << text;
}
