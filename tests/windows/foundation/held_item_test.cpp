// Items held by a handle that follows no link: which reparse points are links (the tags Wine cannot
// make, by the decision alone), and where a held item is, on real files and Linux links.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "framework/held_item.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/linux_link.h"

// IsLinkTag decides from an attribute mask and a tag alone, with no file, so tags that cannot be
// made on the test system are covered too. A tag counts as a link only together with
// FILE_ATTRIBUTE_REPARSE_POINT, as the last case shows.
TEST(HeldItem, OnlyReparsePointsThatNameAnotherPlaceAreLinks)
{
    struct Case {
        const char* what;
        DWORD dwAttributes;
        DWORD dwTag;
        bool bLink;
    };
    const DWORD kReparseFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const Case cases[] = {
        {"a plain folder", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {"a plain file", FILE_ATTRIBUTE_ARCHIVE, 0, false},
        {"a junction or a mount point", kReparseFolder, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"a symbolic link to a folder", kReparseFolder, IO_REPARSE_TAG_SYMLINK, true},
        {"a symbolic link to a file", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, true},
        {"a Linux subsystem's link", FILE_ATTRIBUTE_REPARSE_POINT, 0xA000001D, true},
        {"a cloud files placeholder folder (a synced Desktop)", kReparseFolder, 0x9000001A, false},
        {"a deduplicated file", FILE_ATTRIBUTE_REPARSE_POINT, 0x80000013, false},
        {"a compressed system file", FILE_ATTRIBUTE_REPARSE_POINT, 0x80000017, false},
        {"a tag without the reparse attribute", FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, false},
    };
    // One check per case, with the case's description added to any failure.
    for (const Case& c : cases)
        EXPECT_EQ(IsLinkTag(c.dwAttributes, c.dwTag), c.bLink) << c.what;
}

// IsAt compares the item a handle holds with the item a path names. A different letter case and a
// final backslash still match, while another existing folder does not.
TEST(HeldItem, IsWhereItsNameSaysUnlessALinkLedElsewhere)
{
    ScratchFolder scratch;
    const std::string real = scratch / "Real Folder", elsewhere = scratch / "elsewhere";
    ASSERT_TRUE(CreateDirectoryA(real.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    WriteFileBytes(real + "\\file.txt", "x");
    // Creates at scratch/link a Linux subsystem link that points at the elsewhere folder.
    LinuxLink link(scratch / "link", elsewhere);
    struct Case {
        const char* what;
        std::string opened;
        std::string path;
        bool bAt;
    };
    const Case cases[] = {
        {"a folder at its own name", real, real, true},
        {"in another letter case, with a final backslash", real, scratch / "REAL FOLDER\\", true},
        {"a file", real + "\\file.txt", real + "\\file.txt", true},
        {"a folder at another name", real, elsewhere, false},
        {"a link, which Wine opens as the folder it points at", scratch / "link", scratch / "link", false},
    };
    // Each case opens a fresh handle asking only for FILE_READ_ATTRIBUTES, with read and write
    // sharing, so the item's other users are not blocked.
    for (const Case& c : cases) {
        CHeldItem item;
        ASSERT_TRUE(item.Open(c.opened.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE)) << c.what;
        // In the link case the handle holds the folder the link points at, so it is not at the
        // link's own name and false is expected.
        EXPECT_EQ(item.IsAt(c.path.c_str()), c.bAt) << c.what;
    }
}
