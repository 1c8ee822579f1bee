// mksetup build: pack a project into a setup program.
#include <algorithm>
#include <cstdio>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "builder_limits.h"
#include "command_line.h"
#include "errors.h"
#include "image/progress_meter.h"
#include "image/setup_builder.h"
#include "project/number_text.h"
#include "project/project.h"
#include "tool_paths.h"

// Printed only when -h or --help comes up in the argument pass, which then returns kExitOk at
// once. Arguments before it are still checked, so "-j 0 --help" fails instead of printing.
static const char kBuildHelp[] =
    "usage: mksetup build PROJECT.ini [-o setup.exe] [options]\n"
    "\n"
    "Packs the files a project names into one setup program (and setup2.vol, setup3.vol, ...\n"
    "beside it when the project sets VolumeSize). With Compressor=lzma in [Setup] (what mksetup init\n"
    "writes) the files go into solid LZMA blocks of SolidBlockSize (default 256M) of content,\n"
    "compressed with a dictionary of SolidDictionarySize (default 16M: what the setup program\n"
    "holds to decode them), else (Compressor=deflate, or no such key) each file is a zlib stream\n"
    "of its own.\n"
    "\n"
    "  -o FILE              the setup program to write (default: setup.exe); its folder is made\n"
    "                       when missing\n"
    "  -q, --quiet          no progress line\n"
    "  -j, --jobs N         compressing threads (default: one per core)\n"
    "  --stub FILE          the setup program without payload (default: setupstub.exe beside\n"
    "                       mksetup, or in ../lib/onesetup from it, where the package puts it)\n"
    "  --uninstaller FILE   the uninstall program to carry (overrides Uninstaller=; default:\n"
    "                       uninst.exe, found as the stub is)\n"
    "  --volume-size SIZE   largest size of each file, e.g. 1440k, 650M (overrides VolumeSize=)\n"
    "  --follow-links       pack what symbolic links under a SourceDir point to also when it lies\n"
    "                       outside that folder (without it such a link is refused: it could carry\n"
    "                       private files into the setup program)\n"
    "  --sign CERT KEY      sign the uninstaller and the setup program (Authenticode, SHA-256,\n"
    "                       through osslsigncode) with the certificate CERT and its private key KEY\n"
    "                       (PEM or DER files, the key without a password)\n"
    "  --sign-pkcs11 MODULE sign them with a key on a token or HSM, reached through the PKCS#11\n"
    "                       module MODULE (e.g. /usr/lib/softhsm/libsofthsm2.so, opensc-pkcs11.so);\n"
    "                       needs --key-uri and --cert\n"
    "  --key-uri URI        the key on the token, an RFC 7512 URI:\n"
    "                       pkcs11:token=NAME;object=LABEL;type=private, with the PIN as\n"
    "                       ;pin-source=file:/path (or ;pin-value=PIN, which others can see)\n"
    "  --cert CERT          the certificate of that key (PEM or DER file)\n"
    "  --timestamp URL      have the signatures timestamped by this RFC 3161 authority (http or\n"
    "                       https); given again, the next is tried when one does not answer\n"
    "\n"
    "The setup program and its volumes replace those of an earlier build together, or not at all\n"
    "when a step fails; setupN.vol beside it that the new build does not have are removed, with\n"
    "a warning when they belonged to another setup program.\n"
    "\n"
    "Every installed name is checked before anything is written: characters and device names\n"
    "Windows refuses, a trailing dot or space, names of one folder that differ only in case, '='\n"
    "(the installation log cannot hold it), a shortcut or Run target that several file entries\n"
    "install, names over 255 characters, and shortcuts whose path is over 259 under a literal\n"
    "folder (codes 0 and 3; the setup program cannot save them). Longer paths of files are warned\n"
    "of. Links inside a SourceDir are followed; dangling links and loops are refused.\n"
    "\n"
    "Exit codes: 0 written, 1 writing failed, 2 bad input (the file and line are named).\n";

// Reads the arguments in one pass, loads the project, lays the command-line overrides over it,
// builds and reports. A repeated option keeps its last value, except --timestamp, whose URLs all
// pile up in the order given.
int RunBuildCommand(const std::vector<std::string>& args)
{
    ArgReader reader(args);
    std::string projectPath, volumeSize;
    BuildOptions options;
    options.outputPath = "setup.exe";
    // hardware_concurrency may report 0 when the count is unknown; the max keeps at least one
    // compressing thread.
    options.nThreads = std::max(1u, std::thread::hardware_concurrency());
    bool bQuiet = false, bFollowLinks = false;
    while (!reader.Done()) {
        const std::string& arg = reader.Next();
        if (IsHelp(arg)) {
            std::fputs(kBuildHelp, stdout);
            return kExitOk;
        } else if (arg == "-o") {
            options.outputPath = reader.ValueOf(arg);
        } else if (arg == "-q" || arg == "--quiet") {
            bQuiet = true;
        } else if (arg == "-j" || arg == "--jobs") {
            std::string text = reader.ValueOf(arg);
            int32_t n = 0;
            // Anything ParseInt32 rejects, and any count outside 1 to 1024, is bad input: "-j 0"
            // and "-j many" both throw.
            if (!ParseInt32(text, &n) || n < 1 || n > 1024)
                throw InputError("-j needs a number of threads from 1 to 1024, not '" + text + "'");
            options.nThreads = static_cast<unsigned>(n);
        } else if (arg == "--stub") {
            options.stubPath = reader.ValueOf(arg);
        } else if (arg == "--uninstaller") {
            options.uninstallerPath = reader.ValueOf(arg);
        } else if (arg == "--sign") {
            // --sign takes the next two arguments, certificate first and key second; with only one
            // left, the second ValueOf throws.
            options.signing.certPath = reader.ValueOf(arg);
            options.signing.keyPath = reader.ValueOf(arg);
        } else if (arg == "--sign-pkcs11") {
            options.signing.pkcs11Module = reader.ValueOf(arg);
        } else if (arg == "--key-uri") {
            options.signing.keyUri = reader.ValueOf(arg);
        } else if (arg == "--cert") {
            // Sets the same certPath as --sign, so of the two, the later one on the command line
            // wins.
            options.signing.certPath = reader.ValueOf(arg);
        } else if (arg == "--timestamp") {
            options.signing.timestampUrls.push_back(reader.ValueOf(arg));
        } else if (arg == "--follow-links") {
            bFollowLinks = true;
        } else if (arg == "--volume-size") {
            volumeSize = reader.ValueOf(arg);
        } else if (projectPath.empty() && (arg.empty() || arg[0] != '-')) {
            projectPath = arg;
        } else {
            UnknownArgument("build", arg);
        }
    }
    // A project path is required even when only flags were given: "mksetup build -q" stops here
    // with InputError.
    if (projectPath.empty())
        throw InputError("build: no project file given (see mksetup build --help)");

    std::vector<std::string> warnings;
    // The project's warnings are collected here and printed only once loading has succeeded.
    Project project = LoadProject(projectPath, &warnings, bFollowLinks);
#ifdef __GLIBC__
    // The name checks of a large tree freed tens of megabytes in small blocks amid the project's
    // own; the C library keeps such holes unless asked to give their pages back.
    malloc_trim(0);
#endif
    // If LoadProject throws, these warnings are never shown; when it succeeds they come before the
    // build's own.
    for (const std::string& w : warnings)
        std::fprintf(stderr, "mksetup: warning: %s\n", w.c_str());
    // Checked after loading so that it replaces the project's VolumeSize. The accepted range is
    // kMinVolumeSize (1024, the "1k" of the message) to kMaxArchiveBytes, 2147483647 bytes.
    if (!volumeSize.empty()) {
        uint64_t n = 0;
        if (!ParseByteSize(volumeSize, &n) || n < kMinVolumeSize || n > uint64_t(kMaxArchiveBytes))
            throw InputError("--volume-size " + volumeSize + " is not a size from 1k to " +
                             std::to_string(kMaxArchiveBytes) + " bytes");
        project.nVolumeSize = n;
    }
    // The stub is looked up beside mksetup only when --stub was not given.
    if (options.stubPath.empty())
        options.stubPath = BuilderProgram(kStubFileName);
    // Precedence: --uninstaller first, then the project's Uninstaller=, then uninst.exe found as
    // the stub is.
    if (options.uninstallerPath.empty())
        options.uninstallerPath =
            project.uninstallerPath.empty() ? BuilderProgram(kUninstallerFileName) : project.uninstallerPath;
    // With stderr redirected to a file or pipe there is no progress line, even without -q.
    options.bProgress = !bQuiet && StderrIsTerminal();

    // BuildSetup gets the fully resolved options; its own warnings come back in the result and are
    // printed after the project's.
    BuildResult result = BuildSetup(project, options);
    for (const std::string& w : result.warnings)
        std::fprintf(stderr, "mksetup: warning: %s\n", w.c_str());
    if (!bQuiet) {
        std::printf("%s: %zu files, %s of data, %zu entries", options.outputPath.c_str(), project.files.size(),
                    FormatBytes(double(result.nDataSize)).c_str(), project.entries.size());
        // pieces counts the setup program itself, so 3 pieces print ", 2 volumes" and 2 print ", 1
        // volume"; a single piece adds nothing.
        if (result.pieces.size() > 1)
            std::printf(", %zu volume%s", result.pieces.size() - 1, result.pieces.size() == 2 ? "" : "s");
        // Any --timestamp URL at all makes it "signed and timestamped".
        if (options.signing.Enabled())
            std::printf(options.signing.timestampUrls.empty() ? ", signed" : ", signed and timestamped");
        std::printf("\n");
        // The languages the setup program speaks, and those the project's own texts cover.
        std::printf("languages: en");
        for (const std::string& tag : project.languages)
            std::printf(" %s", tag.c_str());
        std::printf("; the project's texts: default");
        for (const std::string& tag : project.textLanguages)
            std::printf(" %s", tag.c_str());
        std::printf("\n");
    }
    return kExitOk;
}
