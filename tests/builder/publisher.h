// A publisher's folder for the builder tests: stand-in stub and uninstaller, an application
// tree, a project that installs it, and the real mksetup run on them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "tool_run.h"

// A publisher's folder: a stub and uninstaller standing in for the real ones (the builder only
// copies them), an application tree, and a project that installs it with a shortcut.
class Publisher {
public:
    Publisher()
    {
        dir.Write("stub.exe", "MZ" + RandomBytes(3000, 7));  // 3002 bytes: the script entry follows
        dir.Write("uninst.exe", "MZ" + TextBytes(5000, 3));
        dir.Write("app/Acme.exe", "MZ" + RandomBytes(150000, 1));
        dir.Write("app/readme.txt", TextBytes(120000, 2));
        dir.Write("app/empty.txt", "");
        dir.Write("app/data/levels/one.dat", TextBytes(70000, 4) + RandomBytes(30000, 4));
        dir.Write("app/data/two.dat", RandomBytes(1, 5));
        std::filesystem::create_directories(dir / "out");
    }

    std::string Project(const std::string& extraSetupKeys) const
    {
        return dir.Write("p.ini", "[Setup]\nTitle=Acme\nTargetFolder=3\nTargetPath=Acme\nIntro=Welcome\\nto Acme\n"
                                  "Uninstaller=uninst.exe\n" + extraSetupKeys +
                                  "[Entry0]\nKind=1\nFolder=3\nPath=Acme\nSourceDir=app\n"
                                  "[Entry1]\nKind=2\nFolder=7\nPath=Acme\nTarget=Acme.exe\n");
    }

    ToolRun Build(const std::vector<std::string>& extra = {}, const std::string& output = "out/setup.exe") const
    {
        std::vector<std::string> args = {"build", "p.ini", "-o", output, "--stub", "stub.exe", "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunMksetup(args, dir.Path());
    }

    ScratchFolder dir;
};

