// Listing of a source folder tree for SourceDir entries.
#include "source_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include "errors.h"

namespace fs = std::filesystem;

std::vector<std::string> ListTreeFiles(const std::string& dir)
{
    std::error_code ec;
    // A set ec means the path could not be examined; an unset one with a false result means it
    // exists but is not a folder.
    if (!fs::is_directory(dir, ec))
        throw InputError("cannot read folder " + dir + ": " + (ec ? ec.message() : "not a folder"));
    std::vector<std::string> files;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec)
        throw InputError("cannot read folder " + dir + ": " + ec.message());
    // increment(ec) stops at the first listing error, which the check after the loop reports.
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        // The recursive iterator does not enter linked folders; a link to a folder passes as a
        // folder, a broken link is skipped, and devices or pipes are refused.
        std::error_code typeError;
        if (it->is_regular_file(typeError))  // follows a link to a file
            files.push_back(it->path().lexically_relative(dir).generic_string());
        else if (!it->is_directory(typeError) && !it->is_symlink(typeError))
            throw InputError("cannot pack " + it->path().string() + ": not a regular file");
    }
    if (ec)
        throw InputError("cannot read folder " + dir + ": " + ec.message());
    // std::string comparison sorts bytewise, so the order does not depend on the file system's
    // listing order.
    std::sort(files.begin(), files.end());
    return files;
}
