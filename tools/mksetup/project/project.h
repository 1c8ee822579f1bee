// A project file read and checked: the setup script to carry, the files and the builder's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "builder_limits.h"
#include "script/script_layout.h"

struct ScriptKey {
    std::string key;
    std::string value;
};

// One file to carry in the data archive.
struct SourceFile {
    std::string path;     // where it is read from
    uint64_t size = 0;    // its size when the project was read
    bool bCompress = true;
    int nLine = 0;        // of the project file's entry, for messages
};

// One numbered entry of the setup script, in the order the setup program carries them out.
struct ScriptEntry {
    std::vector<ScriptKey> keys;  // without the offset, which the build computes
    int nFile = -1;               // index into Project::files for file entries
    // A file found under SourceDir keeps its keys in less room, since a tree may hold tens of
    // thousands: keys is empty, and its keys are the first two of treeKeys (Kind and Folder),
    // then Path (unless empty) and File, then the rest of treeKeys, which all the tree's files share.
    std::shared_ptr<const std::vector<ScriptKey>> treeKeys;
    std::string subPath;
    std::string fileName;

    // Calls visit(key, value) for each of the entry's keys, in order.
    template <class Visit>
    void ForEachKey(Visit visit) const
    {
        if (!treeKeys) {
            for (const ScriptKey& k : keys)
                visit(k.key, k.value);
            return;
        }
        for (size_t i = 0; i <= treeKeys->size(); ++i) {
            if (i == kTreeKeysBefore) {
                if (!subPath.empty())
                    visit(std::string(kKeySubPath), subPath);
                visit(std::string(kKeyFileName), fileName);
            }
            if (i < treeKeys->size())
                visit((*treeKeys)[i].key, (*treeKeys)[i].value);
        }
    }
    static constexpr size_t kTreeKeysBefore = 2;
};

struct ScriptSection {
    std::string name;
    std::vector<ScriptKey> keys;
};

struct Project {
    std::string path;
    std::vector<ScriptKey> mainKeys;             // [Setup] without builder keys and entry count
    std::vector<ScriptEntry> entries;
    std::vector<ScriptSection> extraSections;    // other sections, carried unchanged
    std::vector<SourceFile> files;
    std::string intro;                           // one line
    std::string uninstallerPath;                 // empty: the one beside the builder
    uint64_t nVolumeSize = 0;                    // 0: everything in one file
    int nCompressionLevel = 9;
    // The languages besides English whose texts the setup program carries (Languages=; all
    // unless the project names some).
    std::vector<std::string> languages;
    // The languages the project gives texts of its own in (Title.de=, Shortcut.fr=, ...), in the
    // order they first appear.
    std::vector<std::string> textLanguages;
    // Compressor=lzma: the files go into solid LZMA blocks of at most nSolidBlockSize bytes of
    // content, compressed with a dictionary of nSolidDictionarySize; else each file is a zlib
    // stream of its own at nCompressionLevel.
    bool bSolidLzma = false;
    uint64_t nSolidBlockSize = kDefaultSolidBlockSize;
    uint64_t nSolidDictionarySize = kDefaultSolidDictionarySize;
};

// Reads and checks a project file; sources are found relative to its folder and SourceDir
// trees are expanded into one entry per file. Throws InputError naming the file and line, also
// for every installed name that Windows or the installation log cannot hold (installed_names.h).
// Keys the setup program does not know, quotes it drops and paths that may be too long on some
// machines are reported in *pWarnings. bFollowLinks: symbolic links under a SourceDir may lead
// out of its tree (source_tree.h).
Project LoadProject(const std::string& path, std::vector<std::string>* pWarnings, bool bFollowLinks = false);

// Sub-path of a file found under SourceDir: the entry's Path extended by the relative folder
// ("App" and "bin/x" give "App\bin\x"; an empty Path gives "bin\x").
std::string ExtendSubPath(const std::string& strSubPath, const std::string& relativeFolder);
