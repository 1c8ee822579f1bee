// The folders an elevated run writes into: made and held, links refused, held ones not renamed, and
// the choice and the rules of the folders made protected (which Wine does not keep on its files).
#include <gtest/gtest.h>

#include <string>
#include <windows.h>
#include <sddl.h>

#include "engine/held_folders.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/folder_listing.h"
#include "support/win32/linux_link.h"

TEST(HeldFolders, MakesAndHoldsFoldersAndRefusesLinks)
{
    ScratchFolder scratch;
    const std::string elsewhere = scratch / "elsewhere";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((scratch / "plain").c_str(), nullptr));
    LinuxLink link(scratch / "link", elsewhere);
    LinuxLink innerLink(scratch / "plain\\inner", elsewhere);
    struct Case {
        const char* what;
        std::string folder;
        bool bHeld;
        std::string made;     // the outermost folder made
        std::string refused;  // the folder named by the refusal
    };
    // Beyond MAX_PATH, where Wine tells no final path of a handle.
    std::string deep = scratch / "plain\\deep";
    for (char letter = 'a'; letter < 'k'; ++letter)
        deep += "\\" + std::string(30, letter);
    const Case cases[] = {
        {"new folders below an existing one", scratch / "plain\\a\\b\\", true, scratch / "plain\\a", ""},
        {"folders beyond MAX_PATH", deep, true, scratch / "plain\\deep", ""},
        {"an existing folder, held again", scratch / "plain", true, "", ""},
        {"the link itself", scratch / "link", false, "", scratch / "link"},
        {"the link with a final backslash", scratch / "link\\", false, "", scratch / "link"},
        {"a folder behind the link", scratch / "link\\new", false, "", scratch / "link"},
        {"a link deeper down", scratch / "plain\\inner\\new", false, "", scratch / "plain\\inner"},
    };
    CHeldFolders folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CString strMade;
        FolderRefusal refusal;
        EXPECT_EQ(folders.Hold(c.folder.c_str(), &strMade, &refusal), c.bHeld);
        EXPECT_EQ(strMade.str(), c.made);
        EXPECT_EQ(refusal.strFolder.str(), c.refused);
        EXPECT_EQ(refusal.bLink, !c.bHeld);
    }
    EXPECT_TRUE(FolderExists(scratch / "plain\\a\\b\\"));
    EXPECT_EQ(NamesMatching(elsewhere + "\\*").size(), 2u) << "nothing made behind a link";
    // A held folder cannot be renamed away, and so cannot be swapped for a link.
    EXPECT_FALSE(MoveFileA((scratch / "plain\\a").c_str(), (scratch / "plain\\moved").c_str()));
    EXPECT_FALSE(MoveFileA((scratch / "plain").c_str(), (scratch / "moved").c_str()));
}

TEST(HeldFolders, ProtectionOnlyOutsideTheWindowsAndProgramFilesFolders)
{
    const std::string windows = GetWindowsFolder().str(), programFiles = GetFixedFolder().str();
    struct Case {
        std::string folder;
        bool bProtected;
    };
    const Case cases[] = {
        {"C:\\Acme", true},
        {"C:\\Acme\\bin\\", true},
        {"D:\\Tools\\Acme", true},
        {"\\\\server\\share\\Acme", true},
        {programFiles + "Acme", false},
        {programFiles + "ACME\\bin", false},
        {windows + "Acme", false},
        // Only inside: a name that starts as the folder's does is another folder.
        {programFiles.substr(0, programFiles.size() - 1) + " Extra\\Acme", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsProtection(c.folder.c_str()), c.bProtected) << c.folder;
    CHeldFolders folders;
    EXPECT_FALSE(folders.Protects("C:\\Acme")) << "only when the script asks";
    folders.SetProtection(true);
    EXPECT_TRUE(folders.Protects("C:\\Acme"));
}

// The rules as the system reads them: a protected list (nothing from above) of exactly the program
// files folder's grants, each inherited by folders and files below.
TEST(HeldFolders, TheProtectedRulesAreProgramFilesRules)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderRules, SDDL_REVISION_1,
                                                                     &pDescriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(pDescriptor, &control, &dwRevision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pAcl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(pDescriptor, &bPresent, &pAcl, &bDefaulted));
    ASSERT_TRUE(bPresent && pAcl);
    struct Grant {
        WELL_KNOWN_SID_TYPE sid;
        ACCESS_MASK mask;
        BYTE flags;
    };
    const Grant grants[] = {
        {WinLocalSystemSid, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
        {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
        {WinCreatorOwnerSid, GENERIC_ALL, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE},
    };
    ASSERT_EQ(pAcl->AceCount, sizeof grants / sizeof grants[0]);
    for (DWORD i = 0; i < pAcl->AceCount; ++i) {
        SCOPED_TRACE(i);
        ACCESS_ALLOWED_ACE* pAce = nullptr;
        ASSERT_TRUE(GetAce(pAcl, i, reinterpret_cast<void**>(&pAce)));
        EXPECT_EQ(pAce->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(pAce->Header.AceFlags, grants[i].flags);
        EXPECT_EQ(pAce->Mask, grants[i].mask);
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD nSid = sizeof sid;
        ASSERT_TRUE(CreateWellKnownSid(grants[i].sid, nullptr, sid, &nSid));
        EXPECT_TRUE(EqualSid(&pAce->SidStart, sid));
    }
    LocalFree(pDescriptor);
}
