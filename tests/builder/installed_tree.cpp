// Native extraction of a built setup program, written from the format alone.
#include "installed_tree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include "archive/archive_format.h"
#include "archive/extract_entry.h"
#include "support/extract_file.h"
#include "project/ini_document.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Copies the last N bytes of the file at path into bytes. A file shorter than N gives false and
// leaves bytes as they were. The whole file is read to get them.
template <size_t N>
bool ReadTail(const std::string& path, unsigned char (&bytes)[N])
{
    std::string all = ReadFileBytes(path);
    if (all.size() < N)
        return false;
    std::copy(all.end() - N, all.end(), bytes);
    return true;
}

}  // namespace

std::map<std::string, std::string> ExtractInstalledFiles(const std::string& setupPath, const ScratchFolder& work)
{
    std::map<std::string, std::string> installed;
    unsigned char tail[kArchiveTrailerSize];
    EXPECT_TRUE(ReadTail(setupPath, tail));
    ArchiveTrailer trailer = DecodeArchiveTrailer(tail);
    EXPECT_EQ(trailer.dwMagic, kArchiveTrailerMagic);

    // The script and the first part of the data archive both sit inside the setup program, at
    // offsets its trailer gives. The data part goes to data.arc, and the volumes are appended to
    // it below.
    std::string script = work / "setup.ini", data = work / "data.arc";
    EXPECT_TRUE(ExtractArchiveEntry(setupPath.c_str(), script.c_str(), trailer.nScriptOffset, false));
    EXPECT_TRUE(ExtractArchiveEntry(setupPath.c_str(), data.c_str(), trailer.nSpannedOffset, true));
    // Part k+1 lives in setup(k+1).vol. For example, nSpannedParts=3 reads setup2.vol and then
    // setup3.vol. The trailer of each volume must carry nVolumeIndex k, one less than its file
    // number, so setup2.vol holds index 1.
    for (int32_t k = 1; k < trailer.nSpannedParts; ++k) {
        std::string volume = (fs::path(setupPath).parent_path() / ("setup" + std::to_string(k + 1) + ".vol")).string();
        std::string bytes = ReadFileBytes(volume);
        unsigned char vt[kVolumeTrailerSize];
        EXPECT_TRUE(ReadTail(volume, vt)) << volume;
        VolumeTrailer t = DecodeVolumeTrailer(vt);
        EXPECT_EQ(t.dwMagic, kVolumeTrailerMagic) << volume;
        EXPECT_EQ(t.nVolumeIndex, k) << volume;
        // Each volume's bytes are appended in part order without the trailer. This makes data.arc
        // one continuous archive, and the extractor below reads it through WholeArchive with the
        // script's Offset values.
        FILE* f = std::fopen(data.c_str(), "ab");
        std::fwrite(bytes.data(), 1, bytes.size() - kVolumeTrailerSize, f);
        std::fclose(f);
    }

    IniDocument doc = ParseIniText(ReadFileBytes(script), script);
    // One extractor for every file, as in a run: the files of solid blocks follow one another.
    EntryExtractor extractor;
    CFile archive;
    EXPECT_TRUE(archive.Open(CString(data.c_str()), CFile::modeRead));
    int count = std::stoi(doc.Find("Setup")->Find("Entries")->value);
    // The count comes from Entries in [Setup]. A missing EntryN section, or one whose Kind is not
    // 1, is skipped, so only file entries reach the map.
    for (int i = 0; i < count; ++i) {
        const IniSection* s = doc.Find("Entry" + std::to_string(i));
        if (!s || s->Find("Kind")->value != "1")
            continue;
        // The key is Path, a backslash, then File, as in "Acme\data\two.dat". An entry without
        // Path gives the bare File name.
        std::string path = s->Find("Path") ? s->Find("Path")->value + "\\" : "";
        std::string name = path + s->Find("File")->value;
        std::string dest = work / ("file" + std::to_string(i));
        SolidSpan span;
        const IniValue* pos = s->Find("SolidPos");
        // An entry with SolidPos is read through a SolidSpan holding that position and its Size.
        // An entry without it passes no span to Extract.
        if (pos) {
            span.nPos = std::stoll(pos->value);
            span.nSize = std::stoll(s->Find("Size")->value);
        }
        CFile file;
        EXPECT_TRUE(file.Open(CString(dest.c_str()), CFile::modeCreate | CFile::modeWrite)) << dest;
        EXPECT_TRUE(extractor.Extract(WholeArchive(archive), std::stoi(s->Find("Offset")->value), file, nullptr, nullptr,
                                      nullptr, pos ? &span : nullptr))
            << name;
        file.Close();
        // The content is read back and the temporary file is removed. After the loop, work holds
        // only setup.ini and data.arc.
        installed[name] = ReadFileBytes(dest);
        fs::remove(dest);
    }
    return installed;
}

// The keys take the same form as those of ExtractInstalledFiles, so the two maps can be compared
// directly. For example, dir/data/two.dat with prefix "Acme\" gives "Acme\data\two.dat". Only
// regular files are taken, so an empty folder leaves no entry.
std::map<std::string, std::string> ReadTree(const std::string& dir, const std::string& prefix)
{
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::string rel = e.path().lexically_relative(dir).generic_string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        tree[prefix + rel] = ReadFileBytes(e.path().string());
    }
    return tree;
}
