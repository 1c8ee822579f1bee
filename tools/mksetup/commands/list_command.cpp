// mksetup list: what a setup program carries.
#include <cstdio>
#include "builder_limits.h"
#include "command_line.h"
#include "errors.h"
#include "image/entry_check.h"
#include "image/setup_image.h"
#include "json_writer.h"

static const char kListHelp[] =
    "usage: mksetup list [--json] setup.exe\n"
    "\n"
    "Shows the trailer, every entry (offset, stored or compressed, sizes), the volumes, the\n"
    "setup script and the intro of a setup program.\n"
    "\n"
    "  --json   the same as one JSON object (see the README for an example): the file's size,\n"
    "           its certificate table, the trailer, the entries of the setup program, the volumes,\n"
    "           the file entries with the sums the script records (crc, sha256), the script and\n"
    "           the intro\n";

namespace {

// One entry as list shows it: where it is, what it is, and its header or why there is none.
struct ListedEntry {
    // In the text table this is the label in the last column; in JSON it is the "name" of a
    // trailer entry.
    std::string what;
    // An offset of -1 stands for a script file entry without a valid Offset.
    int64_t nOffset = -1;
    EntryCheck check;
    const ScriptFileEntry* file = nullptr;  // for a file entry: its keys in the script
};

ListedEntry ListEntry(ByteSource& source, int64_t nOffset, const std::string& what)
{
    // This passes false where verify passes true.
    return ListedEntry{what, nOffset, CheckEntry(source, nOffset, false)};
}

const char* FormOf(const EntryCheck& check)
{
    // A solid block is recognised by its magic value, whatever its compressed flag says.
    if (check.header.dwMagic == kSolidBlockMagic)
        return "solid";
    return check.header.dwCompressed ? "compressed" : "stored";
}

void PrintEntry(const ListedEntry& e)
{
    // When no header was found, dashes fill the form, stored and size columns, and the entry's
    // problem follows its label.
    if (!e.check.bHeaderFound) {
        std::printf("  %10lld  %-10s  %10s  %10s  %s: %s\n", static_cast<long long>(e.nOffset), "-", "-", "-",
                    e.what.c_str(), e.check.problem.c_str());
        return;
    }
    // A file of a solid block: the block's stored size, the file's own size.
    int64_t nSize = e.file && e.file->bSolid ? e.file->nSolidSize : e.check.header.nUncompressedSize;
    std::printf("  %10lld  %-10s  %10d  %10lld  %s\n", static_cast<long long>(e.nOffset), FormOf(e.check),
                e.check.header.nStoredSize, static_cast<long long>(nSize), e.what.c_str());
}

void WriteEntry(JsonWriter& json, const ListedEntry& e)
{
    json.BeginObject();
    // A file entry is named by its script section and destination, and a trailer entry by its
    // label.
    if (e.file)
        json.Key("section").String(e.file->section).Key("destination").String(e.file->destination);
    else
        json.Key("name").String(e.what);
    json.Key("offset").Number(e.nOffset);
    // Here "size" is always the header's uncompressed size; the size of a file within a solid
    // block appears separately as "solidSize".
    if (e.check.bHeaderFound)
        json.Key("form").String(FormOf(e.check)).Key("storedSize").Number(e.check.header.nStoredSize)
            .Key("size").Number(e.check.header.nUncompressedSize);
    else
        json.Key("problem").String(e.check.problem);
    if (e.file && e.file->bSolid)
        json.Key("solidPos").Number(e.file->nSolidPos).Key("solidSize").Number(e.file->nSolidSize);
    if (e.file) {
        json.Key("crc");
        // When the script records no sum, the key still appears with null, so every file object
        // carries both "crc" and "sha256".
        e.file->bHasCrc ? json.String(e.file->crcText) : json.Null();
        json.Key("sha256");
        e.file->bHasSha256 ? json.String(e.file->sha256Text) : json.Null();
    }
    json.EndObject();
}

std::string ContentOrProblem(SetupImage& image, int32_t nOffset)
{
    try {
        // The read is capped at kMaxShownBytes. A runtime_error becomes text in place of the
        // content, so the rest of the listing is still produced.
        return ReadEntryContent(image.File(), nOffset, kMaxShownBytes);
    } catch (const std::runtime_error& e) {
        return std::string("(unreadable: ") + e.what() + ")";
    }
}

// What list shows of a setup program, read once for either form.
struct Listing {
    uint64_t nSize = 0;
    uint64_t nCertificateTable = 0;  // bytes after the trailer: a signed setup program's table
    std::vector<ListedEntry> entries;
    std::string dataProblem;         // why the data archive cannot be read; empty when it can
    // This is the size of the data archive, set only when the archive opened.
    uint64_t nDataSize = 0;
    // These are the script's file entries; the items in files point into this vector.
    std::vector<ScriptFileEntry> fileKeys;
    // Each item here corresponds one to one with fileKeys, in the same order.
    std::vector<ListedEntry> files;
    std::string filesProblem;        // why the script's file entries cannot be listed
    std::string script;
    std::string intro;
};

Listing ReadListing(SetupImage& image)
{
    const ArchiveTrailer& t = image.Trailer();
    Listing l;
    l.nSize = image.File().Size();
    // This counts the bytes past the archive's end. For example, a 1,000,000-byte file whose
    // archive ends at 990,000 gives 10,000.
    l.nCertificateTable = l.nSize - image.ArchiveEnd();
    // The entries are checked in the trailer's order, and both output forms keep that order.
    l.entries = {ListEntry(image.File(), t.nScriptOffset, "setup script"),
                 ListEntry(image.File(), t.nIntroOffset, "intro"),
                 ListEntry(image.File(), t.nUninstallOffset, "uninstall program"),
                 ListEntry(image.File(), t.nSpannedOffset, "data archive, part 1")};
    l.script = ContentOrProblem(image, t.nScriptOffset);
    l.intro = ContentOrProblem(image, t.nIntroOffset);
    // When the data archive cannot be opened, the file entries are left empty and dataProblem says
    // why.
    ByteSource* data = image.DataArchive(&l.dataProblem);
    if (!data)
        return l;
    l.nDataSize = data->Size();
    try {
        // A script that does not parse leaves fileKeys empty with its error in filesProblem, and
        // the listing still completes.
        l.fileKeys = ScriptFileEntries(ParseIniText(l.script, "setup script"));
    } catch (const InputError& e) {
        l.filesProblem = e.what();
    }
    // Each listed file keeps a pointer to its key in l.fileKeys, so fileKeys must not change after
    // this loop.
    for (const ScriptFileEntry& e : l.fileKeys) {
        l.files.push_back(ListEntry(*data, e.bOffsetValid ? e.nOffset : -1, e.section + " " + e.destination));
        l.files.back().file = &e;
    }
    return l;
}

void PrintListing(SetupImage& image, const Listing& l)
{
    const ArchiveTrailer& t = image.Trailer();
    std::printf("%s: %llu bytes\n", image.Path().c_str(), static_cast<unsigned long long>(l.nSize));
    std::printf("trailer: script %d, intro %d, uninstaller %d, data %d, parts %d\n", t.nScriptOffset,
                t.nIntroOffset, t.nUninstallOffset, t.nSpannedOffset, t.nSpannedParts);
    // The "signed" line appears only when bytes follow the archive.
    if (l.nCertificateTable > 0)
        std::printf("signed: certificate table of %llu bytes after the trailer\n",
                    static_cast<unsigned long long>(l.nCertificateTable));
    std::printf("\nentries of the setup program:\n  %10s  %-10s  %10s  %10s  %s\n", "offset", "form", "stored",
                "size", "content");
    for (const ListedEntry& e : l.entries)
        PrintEntry(e);
    // Volumes come straight from the image, not from the Listing.
    for (const VolumeInfo& v : image.Volumes()) {
        if (v.problem.empty())
            std::printf("volume %s: %llu bytes of the data archive\n", v.path.c_str(),
                        static_cast<unsigned long long>(v.nPieceSize));
        else
            std::printf("volume %s: %s\n", v.path.c_str(), v.problem.c_str());
    }
    // The file table appears only when the data archive opened. A script parse error is printed
    // below the table, which is then empty.
    if (l.dataProblem.empty()) {
        std::printf("\nfile entries (offsets in the data archive of %llu bytes):\n  %10s  %-10s  %10s  %10s  %s\n",
                    static_cast<unsigned long long>(l.nDataSize), "offset", "form", "stored", "size", "entry");
        for (const ListedEntry& e : l.files)
            PrintEntry(e);
        if (!l.filesProblem.empty())
            std::printf("  %s\n", l.filesProblem.c_str());
    } else {
        std::printf("\ndata archive: %s\n", l.dataProblem.c_str());
    }
    std::printf("\nsetup script:\n%s\n", l.script.c_str());
    std::printf("intro:\n%s\n", l.intro.c_str());
}

void WriteListing(SetupImage& image, const Listing& l)
{
    const ArchiveTrailer& t = image.Trailer();
    JsonWriter json;
    // The sizes are cast because Number takes int64_t.
    json.BeginObject().Key("file").String(image.Path()).Key("size").Number(int64_t(l.nSize));
    json.Key("certificateTable").Number(int64_t(l.nCertificateTable));
    json.Key("trailer").BeginObject().Key("script").Number(t.nScriptOffset).Key("intro").Number(t.nIntroOffset)
        .Key("uninstaller").Number(t.nUninstallOffset).Key("data").Number(t.nSpannedOffset)
        .Key("parts").Number(t.nSpannedParts).EndObject();
    json.Key("entries").BeginArray();
    for (const ListedEntry& e : l.entries)
        WriteEntry(json, e);
    json.EndArray().Key("volumes").BeginArray();
    for (const VolumeInfo& v : image.Volumes()) {
        json.BeginObject().Key("path").String(v.path);
        if (v.problem.empty())
            json.Key("size").Number(int64_t(v.nPieceSize));
        else
            json.Key("problem").String(v.problem);
        json.EndObject();
    }
    // "dataArchive" is always present, holding either its size or its problem.
    json.EndArray().Key("dataArchive").BeginObject();
    if (l.dataProblem.empty())
        json.Key("size").Number(int64_t(l.nDataSize));
    else
        json.Key("problem").String(l.dataProblem);
    json.EndObject().Key("files").BeginArray();
    for (const ListedEntry& e : l.files)
        WriteEntry(json, e);
    json.EndArray();
    // "filesProblem" appears only when the script's file entries could not be read.
    if (!l.filesProblem.empty())
        json.Key("filesProblem").String(l.filesProblem);
    json.Key("script").String(l.script).Key("intro").String(l.intro).EndObject();
    // Because the outermost object is closed, the text ends with a line break.
    std::fputs(json.Text().c_str(), stdout);
}

}  // namespace

int RunListCommand(const std::vector<std::string>& args)
{
    std::string path;
    bool bJson = false;
    // Help is honoured at any position, ahead of the path check. A second path, an empty argument
    // or any other dash argument goes to UnknownArgument.
    for (const std::string& arg : args) {
        if (IsHelp(arg)) {
            std::fputs(kListHelp, stdout);
            return kExitOk;
        }
        if (arg == "--json")
            bJson = true;
        else if (!path.empty() || arg.empty() || arg[0] == '-')
            UnknownArgument("list", arg);
        else
            path = arg;
    }
    if (path.empty())
        throw InputError("list: no setup program given (see mksetup list --help)");

    SetupImage image(path);
    // The listing is read once, so both output forms show the same data.
    Listing listing = ReadListing(image);
    if (bJson)
        WriteListing(image, listing);
    else
        PrintListing(image, listing);
    return kExitOk;
}
