// mksetup list: what a setup program carries.
#include <cstdio>
#include "builder_limits.h"
#include "command_line.h"
#include "errors.h"
#include "image/entry_check.h"
#include "image/setup_image.h"

static const char kListHelp[] =
    "usage: mksetup list setup.exe\n"
    "\n"
    "Shows the trailer, every entry (offset, stored or compressed, sizes), the volumes, the\n"
    "setup script and the intro of a setup program.\n";

static void PrintEntry(ByteSource& source, int64_t nOffset, const std::string& what)
{
    EntryCheck check = CheckEntry(source, nOffset, false);
    if (!check.bHeaderFound) {
        std::printf("  %10lld  %-10s  %10s  %10s  %s: %s\n", static_cast<long long>(nOffset), "-", "-", "-",
                    what.c_str(), check.problem.c_str());
        return;
    }
    std::printf("  %10lld  %-10s  %10d  %10d  %s\n", static_cast<long long>(nOffset),
                check.header.dwCompressed ? "compressed" : "stored", check.header.nStoredSize,
                check.header.nUncompressedSize, what.c_str());
}

static std::string ContentOrProblem(SetupImage& image, int32_t nOffset)
{
    try {
        return ReadEntryContent(image.File(), nOffset, kMaxShownBytes);
    } catch (const std::runtime_error& e) {
        return std::string("(unreadable: ") + e.what() + ")";
    }
}

int RunListCommand(const std::vector<std::string>& args)
{
    std::string path;
    for (const std::string& arg : args) {
        if (IsHelp(arg)) {
            std::fputs(kListHelp, stdout);
            return kExitOk;
        }
        if (!path.empty() || arg.empty() || arg[0] == '-')
            UnknownArgument("list", arg);
        path = arg;
    }
    if (path.empty())
        throw InputError("list: no setup program given (see mksetup list --help)");

    SetupImage image(path);
    const ArchiveTrailer& t = image.Trailer();
    std::printf("%s: %llu bytes\n", path.c_str(), static_cast<unsigned long long>(image.File().Size()));
    std::printf("trailer: script %d, intro %d, uninstaller %d, data %d, parts %d\n", t.nScriptOffset,
                t.nIntroOffset, t.nUninstallOffset, t.nSpannedOffset, t.nSpannedParts);
    if (image.ArchiveEnd() < image.File().Size())
        std::printf("signed: certificate table of %llu bytes after the trailer\n",
                    static_cast<unsigned long long>(image.File().Size() - image.ArchiveEnd()));
    std::printf("\nentries of the setup program:\n  %10s  %-10s  %10s  %10s  %s\n", "offset", "form", "stored",
                "size", "content");
    PrintEntry(image.File(), t.nScriptOffset, "setup script");
    PrintEntry(image.File(), t.nIntroOffset, "intro");
    PrintEntry(image.File(), t.nUninstallOffset, "uninstall program");
    PrintEntry(image.File(), t.nSpannedOffset, "data archive, part 1");
    for (const VolumeInfo& v : image.Volumes()) {
        if (v.problem.empty())
            std::printf("volume %s: %llu bytes of the data archive\n", v.path.c_str(),
                        static_cast<unsigned long long>(v.nPieceSize));
        else
            std::printf("volume %s: %s\n", v.path.c_str(), v.problem.c_str());
    }

    std::string script = ContentOrProblem(image, t.nScriptOffset);
    std::string problem;
    ByteSource* data = image.DataArchive(&problem);
    if (data) {
        std::printf("\nfile entries (offsets in the data archive of %llu bytes):\n  %10s  %-10s  %10s  %10s  %s\n",
                    static_cast<unsigned long long>(data->Size()), "offset", "form", "stored", "size", "entry");
        try {
            for (const ScriptFileEntry& e : ScriptFileEntries(ParseIniText(script, "setup script")))
                PrintEntry(*data, e.bOffsetValid ? e.nOffset : -1, e.section + " " + e.destination);
        } catch (const InputError& e) {
            std::printf("  %s\n", e.what());
        }
    } else {
        std::printf("\ndata archive: %s\n", problem.c_str());
    }
    std::printf("\nsetup script:\n%s\n", script.c_str());
    std::printf("intro:\n%s\n", ContentOrProblem(image, t.nIntroOffset).c_str());
    return kExitOk;
}
