// Listing of a source folder tree for SourceDir entries, symbolic links checked and followed.
#include "source_tree.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>
#include "errors.h"

namespace fs = std::filesystem;

namespace {

class TreeLister {
public:
    TreeLister(const std::string& dir, bool bFollowOutside) : m_dir(dir), m_bFollowOutside(bFollowOutside)
    {
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            throw InputError("cannot read folder " + dir + ": " + (ec ? ec.message() : "not a folder"));
        m_root = fs::canonical(dir, ec);
        if (ec)
            throw InputError("cannot read folder " + dir + ": " + ec.message());
    }

    std::vector<std::string> List()
    {
        m_open.push_back(m_root);
        Walk(m_dir, fs::path());
        std::sort(m_files.begin(), m_files.end());
        return std::move(m_files);
    }

private:
    // True when path (canonical) is the tree's root or lies below it.
    bool InTree(const fs::path& path) const
    {
        auto [rootEnd, pathAt] = std::mismatch(m_root.begin(), m_root.end(), path.begin(), path.end());
        (void)pathAt;
        return rootEnd == m_root.end();
    }

    // Lists folder (reached as relative under the tree's names); m_open holds the canonical
    // folders being listed, this one last.
    void Walk(const fs::path& folder, const fs::path& relative)
    {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        if (ec)
            throw InputError("cannot read folder " + folder.string() + ": " + ec.message());
        for (const fs::directory_entry& entry : entries) {
            const fs::path name = relative / entry.path().filename();
            if (entry.is_symlink(ec))
                FollowLink(entry.path(), name);
            else if (entry.is_directory(ec))
                Enter(entry.path(), fs::canonical(entry.path(), ec), name);
            else if (entry.is_regular_file(ec))
                m_files.push_back(name.generic_string());
            else
                throw InputError("cannot pack " + entry.path().string() + ": not a regular file");
        }
    }

    void FollowLink(const fs::path& link, const fs::path& name)
    {
        std::error_code ec;
        const fs::path written = fs::read_symlink(link, ec);
        const fs::path target = fs::canonical(link, ec);
        if (ec)
            throw InputError("cannot pack " + link.string() + ": a symbolic link to " + written.string() +
                             ", which " + (ec == std::errc::too_many_symbolic_link_levels
                                               ? std::string("leads round in a loop of links")
                                               : "does not exist (" + ec.message() + ")"));
        if (!m_bFollowOutside && !InTree(target))
            throw InputError("cannot pack " + link.string() + ": a symbolic link to " + target.string() +
                             ", outside the source folder " + m_dir + " (pass --follow-links to pack what it points to)");
        if (fs::is_directory(target, ec))
            Enter(link, target, name);
        else if (fs::is_regular_file(target, ec))
            m_files.push_back(name.generic_string());
        else
            throw InputError("cannot pack " + link.string() + ": a symbolic link to " + target.string() +
                             ", which is not a regular file");
    }

    void Enter(const fs::path& folder, const fs::path& canonical, const fs::path& name)
    {
        if (std::find(m_open.begin(), m_open.end(), canonical) != m_open.end())
            throw InputError("cannot pack " + folder.string() + ": a symbolic link to " + canonical.string() +
                             ", a folder that holds it (the tree would never end)");
        m_open.push_back(canonical);
        Walk(folder, name);
        m_open.pop_back();
    }

    const std::string m_dir;
    const bool m_bFollowOutside;
    fs::path m_root;
    std::vector<fs::path> m_open;
    std::vector<std::string> m_files;
};

}  // namespace

std::vector<std::string> ListTreeFiles(const std::string& dir, bool bFollowOutside)
{
    return TreeLister(dir, bFollowOutside).List();
}

namespace {

struct GroupKey {
    std::string_view folder;
    std::string extension;  // lowered
    std::string_view name;
};

GroupKey GroupKeyOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nNameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(path).substr(nNameAt);
    const size_t dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return GroupKey{std::string_view(path).substr(0, slash == std::string::npos ? 0 : slash), extension, name};
}

}  // namespace

void GroupByExtension(std::vector<std::string>& files)
{
    std::vector<std::pair<GroupKey, size_t>> keys;
    keys.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        keys.emplace_back(GroupKeyOf(files[i]), i);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.extension, a.first.folder, a.first.name) <
               std::tie(b.first.extension, b.first.folder, b.first.name);
    });
    std::vector<std::string> grouped;
    grouped.reserve(files.size());
    for (const auto& key : keys)
        grouped.push_back(std::move(files[key.second]));
    files = std::move(grouped);
}
