// mksetup verify: every entry a setup program and its script point to can be extracted.
#include <cstdio>
#include "command_line.h"
#include "entry_check.h"
#include "errors.h"
#include "setup_image.h"

static const char kVerifyHelp[] =
    "usage: mksetup verify [-q] setup.exe\n"
    "\n"
    "Checks that every offset of the trailer and of the script's file entries leads to a valid\n"
    "entry that inflates to its declared size, and that all volumes are there and complete.\n"
    "\n"
    "Exit codes: 0 all good, 1 problems found (each is printed), 2 not a setup program.\n";

// Cap on the script's inflated size: 64 << 20 is 67108864 bytes.
constexpr uint64_t kScriptLimit = 64 << 20;

int RunVerifyCommand(const std::vector<std::string>& args)
{
    std::string path;
    bool bQuiet = false;
    // A help flag anywhere wins; the first argument not starting with '-' is the path, and a
    // second one goes to UnknownArgument like any unknown option.
    for (const std::string& arg : args) {
        if (IsHelp(arg)) {
            std::fputs(kVerifyHelp, stdout);
            return kExitOk;
        }
        if (arg == "-q" || arg == "--quiet")
            bQuiet = true;
        else if (path.empty() && !arg.empty() && arg[0] != '-')
            path = arg;
        else
            UnknownArgument("verify", arg);
    }
    if (path.empty())
        throw InputError("verify: no setup program given (see mksetup verify --help)");

    SetupImage image(path);
    const ArchiveTrailer& t = image.Trailer();
    std::vector<std::string> problems;
    // Problems are collected rather than thrown, so one run prints every fault it finds.
    auto check = [&](ByteSource& source, int64_t nOffset, const std::string& what) {
        std::string problem = CheckEntry(source, nOffset, true).problem;
        if (!problem.empty())
            problems.push_back(what + ": " + problem);
    };
    check(image.File(), t.nScriptOffset, "setup script");
    check(image.File(), t.nIntroOffset, "intro");
    check(image.File(), t.nUninstallOffset, "uninstall program");
    // Only the first data piece is reached through the trailer; the other volumes are judged by
    // the problem field SetupImage gives each.
    check(image.File(), t.nSpannedOffset, "data archive, part 1");
    for (const VolumeInfo& v : image.Volumes())
        if (!v.problem.empty())
            problems.push_back(v.path + ": " + v.problem);

    size_t nFiles = 0;
    std::string script;
    // A script that cannot be read is already in problems from the check above, so the error is
    // dropped and script stays empty.
    try {
        script = ReadEntryContent(image.File(), t.nScriptOffset, kScriptLimit);
    } catch (const std::runtime_error&) {
        // already reported by the entry check
    }
    std::string why;
    // The joined data archive is opened only when nothing is wrong so far; why holds the reason it
    // could not be opened.
    ByteSource* data = problems.empty() ? image.DataArchive(&why) : nullptr;
    if (problems.empty() && !data)
        problems.push_back(why);
    if (data) {
        try {
            // File entry offsets are checked against the data archive, not the setup file; a parse
            // error becomes one problem and ends the loop.
            for (const ScriptFileEntry& e : ScriptFileEntries(ParseIniText(script, "setup script"))) {
                ++nFiles;
                if (!e.bOffsetValid)
                    problems.push_back(e.section + " " + e.destination + ": no valid Offset");
                else
                    check(*data, e.nOffset, e.section + " " + e.destination);
            }
        } catch (const InputError& e) {
            problems.push_back(e.what());
        }
    }

    for (const std::string& p : problems)
        std::printf("%s: %s\n", path.c_str(), p.c_str());
    if (!problems.empty()) {
        // The summary agrees in number, as "1 problem" or "3 problems".
        std::printf("%s: %zu problem%s\n", path.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
        return kExitFailure;
    }
    // Parts count the setup program too, so two volumes print "3 parts".
    if (!bQuiet)
        std::printf("%s: OK (%zu files, %zu part%s)\n", path.c_str(), nFiles, image.Volumes().size() + 1,
                    image.Volumes().empty() ? "" : "s");
    return kExitOk;
}
