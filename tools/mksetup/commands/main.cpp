// mksetup: builds setup programs from project files, and lists and verifies them.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>
#include "command_line.h"
#include "errors.h"

// The project's version (CMakeLists.txt), which the package carries too.
static const char kVersion[] = "mksetup " ONESETUP_VERSION;

static const char kHelp[] =
    "usage: mksetup COMMAND [ARGS]\n"
    "\n"
    "  build PROJECT.ini [-o setup.exe]          pack a project into a setup program\n"
    "  list setup.exe                            show what a setup program carries\n"
    "  verify setup.exe                          check every entry and volume\n"
    "  init DIR -o project.ini --title TITLE     write a project for a folder\n"
    "\n"
    "mksetup COMMAND --help tells more; mksetup --version prints the version.\n";

int main(int argc, char** argv)
{
    // The arguments exclude the program's own name.
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no command at all, the usage goes to stderr and the exit code means bad input.
    if (args.empty()) {
        std::fputs(kHelp, stderr);
        return kExitBadInput;
    }
    std::string command = args.front();
    // The command word is dropped, so each Run...Command sees only its own arguments.
    args.erase(args.begin());
    try {
        if (IsHelp(command)) {
            std::fputs(kHelp, stdout);
            return kExitOk;
        }
        // --version is recognised only as the first argument.
        if (command == "--version") {
            std::printf("%s\n", kVersion);
            return kExitOk;
        }
        if (command == "build")
            return RunBuildCommand(args);
        if (command == "list")
            return RunListCommand(args);
        if (command == "verify")
            return RunVerifyCommand(args);
        if (command == "init")
            return RunInitCommand(args);
        throw InputError("unknown command '" + command + "' (see mksetup --help)");
    } catch (const InputError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "mksetup: %s\n", e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "mksetup: %s\n", e.what());
        return kExitFailure;
    }
}
