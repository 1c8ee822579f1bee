// The builder's own folder, from /proc/self/exe.
#include "tool_paths.h"

#include <filesystem>
#include <system_error>

std::string BesideBuilder(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return name;
    return (self.parent_path() / name).string();
}
