// The builder's own folder, from /proc/self/exe.
#include "tool_paths.h"

#include <filesystem>
#include <system_error>

std::string BuilderProgram(const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the bare name is returned.
    if (ec)
        return name;
    fs::path beside = self.parent_path() / name;
    fs::path installed = (self.parent_path() / kInstalledProgramsFolder / name).lexically_normal();
    // The installed path wins only when nothing is beside the builder and it exists. Otherwise the
    // path beside is returned, even when missing, so errors name it.
    if (!fs::is_regular_file(beside, ec) && fs::is_regular_file(installed, ec))
        return installed.string();
    return beside.string();
}
