// Source trees with real symbolic links: links inside are followed, links out of the tree only
// when asked, dangling links and loops are refused with the link's name.
#include <gtest/gtest.h>

#include <filesystem>
#include "errors.h"
#include "project/source_tree.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

// One symbolic link case: the links are made inside the fixture's tree, then the tree is listed or
// refused.
struct LinkCase {
    const char* name;
    // A target starting with %S has those two characters replaced by the scratch folder's path, so
    // "%Stree/a.txt" becomes that path followed by "tree/a.txt"; other targets are written as
    // given and resolve from the link's own folder.
    std::vector<std::pair<std::string, std::string>> links;  // link -> target as written (%S: the scratch folder)
    bool bFollowOutside;
    std::vector<std::string> files;  // the listing of tree/ when it is taken
    // nullptr means the listing must succeed and equal files; otherwise the thrown message must
    // contain this text.
    const char* error;               // else part of the message
};

class SourceTreeLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SourceTreeLinks, FollowedOrRefusedByName)
{
    const LinkCase& c = GetParam();
    ScratchFolder dir;
    // tree/ and tree/sub/ exist before any link is made, since create_symlink does not create
    // parent folders.
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/sub/b.txt", "b");
    dir.Write("outside/secret.txt", "private");
    dir.Write("outside/dir/c.txt", "c");
    for (const auto& [link, written] : c.links) {
        std::string target = written;
        if (target.rfind("%S", 0) == 0)
            target = dir.Path() + target.substr(2);
        fs::create_symlink(target, dir / link);
    }
    const std::string tree = dir / "tree";
    try {
        // The result is compared as a vector, so each expected listing also fixes the order and
        // the form of nested names, e.g. "sub/b.txt".
        std::vector<std::string> files = ListTreeFiles(tree, c.bFollowOutside);
        EXPECT_EQ(c.error, nullptr) << c.name << ": taken";
        EXPECT_EQ(files, c.files) << c.name;
    } catch (const InputError& e) {
        ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
        // Every refusal must also name the link's full path under the tree, not just the fragment
        // in error.
        EXPECT_NE(std::string(e.what()).find("cannot pack " + tree + "/"), std::string::npos) << e.what();
    }
}

// Test names come from LinkCase::name, so each name must be unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SourceTreeLinks, ::testing::Values(
    LinkCase{"FileInside", {{"tree/l.txt", "a.txt"}}, false, {"a.txt", "l.txt", "sub/b.txt"}, nullptr},
    LinkCase{"FolderInside", {{"tree/alias", "sub"}}, false, {"a.txt", "alias/b.txt", "sub/b.txt"}, nullptr},
    LinkCase{"OutAndBackIn", {{"tree/r.txt", "../tree/a.txt"}}, false, {"a.txt", "r.txt", "sub/b.txt"}, nullptr},
    LinkCase{"AbsoluteInside", {{"tree/sub/abs.txt", "%Stree/a.txt"}}, false, {"a.txt", "sub/abs.txt", "sub/b.txt"},
             nullptr},
    LinkCase{"FileOutside", {{"tree/s.txt", "../outside/secret.txt"}}, false, {},
             "s.txt: a symbolic link to "},
    LinkCase{"FileOutsideNamesTheOption", {{"tree/sub/s.txt", "%Soutside/secret.txt"}}, false, {},
             "secret.txt, outside the source folder"},
    LinkCase{"FileOutsideFollowed", {{"tree/s.txt", "../outside/secret.txt"}}, true, {"a.txt", "s.txt", "sub/b.txt"},
             nullptr},
    LinkCase{"FolderOutside", {{"tree/ext", "../outside/dir"}}, false, {}, "(pass --follow-links to pack what it points to)"},
    LinkCase{"FolderOutsideFollowed", {{"tree/ext", "../outside/dir"}}, true, {"a.txt", "ext/c.txt", "sub/b.txt"},
             nullptr},
    LinkCase{"ChainLeadingOut", {{"tree/sub/out", "../../outside/secret.txt"}, {"tree/via", "sub/out"}}, false, {},
             "outside the source folder"},
    LinkCase{"Dangling", {{"tree/gone.txt", "nothing.txt"}}, false, {},
             "gone.txt: a symbolic link to nothing.txt, which does not exist"},
    LinkCase{"DanglingFollowed", {{"tree/sub/gone.txt", "../nothing.txt"}}, true, {}, "which does not exist"},
    LinkCase{"LoopToAFolderAbove", {{"tree/sub/up", ".."}}, false, {}, "up: a symbolic link to "},
    LinkCase{"LoopToTheRootFollowed", {{"tree/sub/root", "%Stree"}}, true, {}, "a folder that holds it"},
    LinkCase{"LoopThroughTwoFolders", {{"tree/sub/x", "../y"}, {"tree/y", "sub"}}, false, {}, "a folder that holds it"},
    LinkCase{"LinkToItself", {{"tree/me", "me"}}, false, {}, "me: a symbolic link to me, which leads round in a loop"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });
