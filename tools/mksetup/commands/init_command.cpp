// mksetup init: a starting project for a folder: everything into Program Files\TITLE and a
// Start-menu shortcut to the main program.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include "command_line.h"
#include "errors.h"
#include "file_bytes.h"
#include "project/builder_keys.h"
#include "project/source_tree.h"
#include "project/windows_names.h"
#include "script/script_layout.h"

namespace fs = std::filesystem;

// Printed on the first -h or --help, ending the command with kExitOk before any folder is read.
static const char kInitHelp[] =
    "usage: mksetup init DIR -o project.ini --title TITLE [--main FILE] [--publisher NAME] [--follow-links]\n"
    "\n"
    "Writes a project that installs every file under DIR into Program Files\\TITLE, with a\n"
    "Start-menu shortcut to the main program and an uninstall shortcut beside it, listed among\n"
    "the installed programs as version 1.0 under an id made from the title. The user chooses\n"
    "between all users and themselves alone (InstallFor=either); for themselves alone it needs\n"
    "no administrator rights and goes into their own %LOCALAPPDATA%\\Programs\\TITLE.\n"
    "\n"
    "  --main FILE   the main program, relative to DIR (default: the .exe nearest the top,\n"
    "                preferring one named like the title)\n"
    "  --publisher NAME  who publishes the product, shown in the list of installed programs\n"
    "                (default: the title)\n"
    "  --follow-links  follow symbolic links that lead out of DIR (see mksetup build --help)\n";

// Compares the last four characters case-blind, so "Tools/APP.EXE" counts; a path shorter than
// four characters never does.
static bool EndsWithExe(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".exe";
}

// Lowers ASCII letters only, one byte at a time; the unsigned char cast keeps tolower's argument
// in range for bytes of 0x80 and up.
static std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The product's id in the list of installed programs: the title's letters, digits, dots and dashes,
// every run of other characters one dash ("Acme Editor 2" gives "Acme-Editor-2").
static std::string ProductIdOf(const std::string& title)
{
    std::string id;
    bool bGap = false;
    for (unsigned char c : title) {
        // Bytes of 0x80 and up count as gaps whatever the locale says, so UTF-8 letters become
        // dashes: "Café Pro" gives "Caf-Pro".
        bool bKept = (c < 0x80 && std::isalnum(c)) || c == '.' || c == '-';
        if (!bKept) {
            bGap = true;
            continue;
        }
        // A dash goes in only before a kept character when something is already kept, so leading
        // and trailing gaps leave none: " Acme! " gives "Acme".
        if (bGap && !id.empty())
            id += '-';
        bGap = false;
        id += static_cast<char>(c);
    }
    // A title with nothing kept, such as one of symbols only, gets the fallback id.
    return id.empty() ? "Product" : id;
}

// The main program among the tree's files: shallowest .exe, one named like the title first.
static std::string ChooseMainProgram(const std::vector<std::string>& files, const std::string& title)
{
    const std::string* best = nullptr;
    // Depth is the count of '/' in the listed path and ranks first. The title match only breaks
    // ties, and since pairs compare element by element, 0 (matching) comes before 1.
    auto rank = [&](const std::string& f) {
        long depth = std::count(f.begin(), f.end(), '/');
        // The stem is compared case-blind, so "acme.exe" matches the title "Acme", but
        // "acme-gui.exe" does not.
        bool bNamedLikeTitle = Lower(fs::path(f).stem().string()) == Lower(title);
        return std::make_pair(depth, bNamedLikeTitle ? 0 : 1);
    };
    // A strict less-than keeps the earlier file on a full tie: with "a.exe" and "b.exe" both at
    // the top and neither named like the title, the first one listed wins.
    for (const std::string& f : files)
        if (EndsWithExe(f) && (!best || rank(f) < rank(*best)))
            best = &f;
    return best ? *best : std::string();
}

// The shortcut names its target by the file name alone: when other files of the tree have the
// main program's name, the setup program points it at the last one installed, and mksetup build
// refuses such a project. Says so, naming them all.
static void WarnOfNamesakes(const std::vector<std::string>& files, const std::string& mainProgram)
{
    // The file name is compared byte for byte, so names that differ only in case are not reported
    // here.
    const std::string name = fs::path(mainProgram).filename().string();
    std::string others;
    // The main program itself is skipped by comparing its generic form with each listed path.
    for (const std::string& f : files)
        if (f != fs::path(mainProgram).generic_string() && fs::path(f).filename().string() == name)
            others += (others.empty() ? "" : ", ") + f;
    if (!others.empty())
        std::fprintf(stderr,
                     "mksetup: warning: init: the main program %s has the name of %s; the shortcut's Target=%s "
                     "cannot tell them apart and mksetup build refuses it: rename one, or name another "
                     "program with --main\n",
                     mainProgram.c_str(), others.c_str(), name.c_str());
}

// Reads the arguments, checks the title and publisher, lists the tree, picks or checks the main
// program, then writes the project through a temporary file. Nothing is written when any check
// throws.
int RunInitCommand(const std::vector<std::string>& args)
{
    ArgReader reader(args);
    std::string dir, output = "project.ini", title, mainProgram, publisher;
    bool bFollowLinks = false;
    while (!reader.Done()) {
        const std::string& arg = reader.Next();
        if (IsHelp(arg)) {
            std::fputs(kInitHelp, stdout);
            return kExitOk;
        } else if (arg == "-o") {
            output = reader.ValueOf(arg);
        } else if (arg == "--title") {
            title = reader.ValueOf(arg);
        } else if (arg == "--main") {
            mainProgram = reader.ValueOf(arg);
        } else if (arg == "--publisher") {
            publisher = reader.ValueOf(arg);
        } else if (arg == "--follow-links") {
            bFollowLinks = true;
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            UnknownArgument("init", arg);
        }
    }
    if (dir.empty())
        throw InputError("init: no folder given (see mksetup init --help)");
    if (title.empty())
        throw InputError("init: --title is required: it names the product and its folder");
    // The project's values are read trimmed: the title is taken so from the start.
    title.erase(0, title.find_first_not_of(" \t"));
    // Trailing spaces and tabs go as well, so "  Acme " becomes "Acme", the value every key below
    // receives.
    title.erase(title.find_last_not_of(" \t") + 1);
    // The title names the destination folder, which the installation log records as a key.
    std::string problem = NameProblem(title);
    if (problem.empty() && title.find('=') != std::string::npos)
        problem = "holds '=', which the installation log cannot hold";
    if (problem.empty() && title.size() > 200)
        problem = "is longer than 200 characters";
    if (!problem.empty())
        throw InputError("init: the title '" + title + "' cannot be a Windows folder name: it " + problem);

    // Each value is written as one line of the project, so a line break would end the value early
    // and begin a line of its own.
    if (publisher.find_first_of("\r\n") != std::string::npos)
        throw InputError("init: the publisher must be one line");
    if (publisher.empty())
        publisher = title;

    std::vector<std::string> files = ListTreeFiles(dir, bFollowLinks);
    // An empty tree is refused before any main program is looked for.
    if (files.empty())
        throw InputError(dir + ": holds no files to install");
    if (mainProgram.empty()) {
        mainProgram = ChooseMainProgram(files, title);
        if (mainProgram.empty())
            throw InputError(dir + ": no .exe to make a shortcut to; name the main program with --main");
    } else if (std::find(files.begin(), files.end(), fs::path(mainProgram).generic_string()) == files.end()) {
        throw InputError(dir + ": the main program " + mainProgram + " is not a file in it");
    }

    fs::path projectDir = fs::absolute(output).parent_path();
    // SourceDir is written relative to the project file's folder, not the current one: -o
    // out/project.ini with DIR files gives ../files.
    std::string source = fs::proximate(fs::absolute(dir), projectDir).generic_string();
    std::string mainName = fs::path(mainProgram).filename().string();
    // Only a warning: the project is still written, for the user to fix before building.
    WarnOfNamesakes(files, mainProgram);
    // The setup program drops what follows the last dot of the uninstall shortcut's name, so a
    // title with a dot keeps it only behind an extension.
    std::string uninstallName = "Uninstall " + title;
    // "Acme 2.0" gives "Uninstall Acme 2.0" plus kShortcutExtension, whose last dot is then the
    // one dropped.
    if (title.find('.') != std::string::npos)
        uninstallName += kShortcutExtension;
    // Title, TargetPath, UninstallPath, Entry0's Path and the shortcut's name all take the trimmed
    // title, while Target carries only the main program's file name.
    std::string text =
        "; Setup project for " + title + ", written by mksetup init.\n"
        "; Build it with: mksetup build " + fs::path(output).filename().string() + " -o setup.exe\n"
        "\n"
        "[Setup]\n"
        "Title=" + title + "\n"
        "Intro=Setup will install " + title + " on this computer." + kIntroLineBreak + kIntroLineBreak +
        "Press Install to continue.\n"
        "TargetFolder=3\n"
        "TargetPath=" + title + "\n"
        "UninstallFolder=7\n"
        "UninstallPath=" + title + "\n"
        "UninstallName=" + uninstallName + "\n"
        "; Its entry in the list of installed programs.\n"
        "ProductId=" + ProductIdOf(title) + "\n"
        "Publisher=" + publisher + "\n"
        "Version=1.0\n"
        "; Folders an administrator's run makes outside Program Files: users may read and run, not change.\n"
        "ProtectFolders=1\n"
        "; For all users (Program Files) or for one (their own Programs folder): the user chooses.\n"
        "InstallFor=either\n"
        "; The languages it speaks besides English (all when missing), e.g. Languages=de fr ja;\n"
        "; texts of its own per language beside each text, e.g. Title.de=, Intro.de=, Shortcut.de=.\n"
        "; Solid LZMA blocks: a much smaller download than one zlib stream per file (deflate).\n"
        "Compressor=lzma\n"
        "\n"
        "; Every file under the folder, into C:\\Program Files\\" + title + "\\ (for one user: their own\n"
        "; %LOCALAPPDATA%\\Programs\\" + title + "\\), sub-folders kept.\n"
        "[Entry0]\n"
        "Kind=1\n"
        "Folder=3\n"
        "Path=" + title + "\n"
        "SourceDir=" + source + "\n"
        "\n"
        "; A Start-menu shortcut to the main program.\n"
        "[Entry1]\n"
        "Kind=2\n"
        "Folder=7\n"
        "Path=" + title + "\n"
        "Shortcut=" + title + "\n"
        "Target=" + mainName + "\n";

    // Written to OUTPUT.part and renamed over OUTPUT, so an earlier project is either replaced
    // whole or, on failure, left as it was.
    std::string temp = output + ".part";
    MakeFolderFor(output);
    WriteWholeFile(temp, text);
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        // errno is read into the message before remove, which may change it.
        std::string cause = ErrnoText();
        std::remove(temp.c_str());
        throw std::runtime_error("cannot create " + output + ": " + cause);
    }
    // Reports the file count and the main program as given or chosen, relative to DIR.
    std::printf("%s: %zu files, shortcut to %s\n", output.c_str(), files.size(), mainProgram.c_str());
    return kExitOk;
}
