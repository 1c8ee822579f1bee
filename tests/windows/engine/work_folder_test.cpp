// The install run's private work folder: its name, its access list, its hold and its removal.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <set>
#include <string>
#include "engine/engine_literals.h"
#include "engine/work_folder.h"
#include "framework/file.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// What an access list in SDDL grants: the SIDs of its allowing entries with their rights and
// inheritance, and whether it is protected from what a parent would pass on.
struct AccessList {
    std::set<std::string> sids;
    bool bProtected = false;
    bool bAllFullAndInherited = true;
    int nAces = 0;
};

AccessList ReadAccessList(const std::string& sddl)
{
    AccessList access;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &pDescriptor, nullptr))
        return access;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    GetSecurityDescriptorControl(pDescriptor, &control, &dwRevision);
    access.bProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pDacl = nullptr;
    GetSecurityDescriptorDacl(pDescriptor, &bPresent, &pDacl, &bDefaulted);
    for (DWORD i = 0; pDacl && i < pDacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* pAce = nullptr;
        if (!GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)))
            continue;
        ++access.nAces;
        access.bAllFullAndInherited = access.bAllFullAndInherited && pAce->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                                      pAce->Mask == FILE_ALL_ACCESS &&
                                      pAce->Header.AceFlags == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        char* pszSid = nullptr;
        if (ConvertSidToStringSidA(reinterpret_cast<PSID>(&pAce->SidStart), &pszSid)) {
            access.sids.insert(pszSid);
            LocalFree(pszSid);
        }
    }
    LocalFree(pDescriptor);
    return access;
}

std::string CurrentUserSid()
{
    HANDLE hToken = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken);
    BYTE buffer[256];
    DWORD dwSize = 0;
    GetTokenInformation(hToken, TokenUser, buffer, sizeof buffer, &dwSize);
    CloseHandle(hToken);
    char* pszSid = nullptr;
    ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &pszSid);
    std::string sid = pszSid ? pszSid : "";
    LocalFree(pszSid);
    return sid;
}

}  // namespace

TEST(WorkFolder, NewUnpredictableNamesUnderTheParentEachRemovedWithItsFiles)
{
    ScratchFolder parent;
    std::string first, second;
    {
        CWorkFolder a, b;
        ASSERT_TRUE(a.Create(parent.Path().c_str()));
        ASSERT_TRUE(b.Create(parent.Path().c_str()));
        first = a.GetPath().str();
        second = b.GetPath().str();
        EXPECT_NE(first, second);
        for (const std::string& folder : {first, second}) {
            EXPECT_EQ(folder.compare(0, parent.Path().size(), parent.Path()), 0) << folder;
            std::string name = folder.substr(parent.Path().size());
            EXPECT_EQ(name.compare(0, strlen(kWorkFolderPrefix), kWorkFolderPrefix), 0) << name;
            // The prefix, 24 hex digits of the system's random generator, the backslash.
            EXPECT_EQ(name.size(), strlen(kWorkFolderPrefix) + 24 + 1) << name;
            EXPECT_TRUE(FolderExists(folder));
        }
        WriteFileBytes(first + "data.arc", "assembled");
        WriteFileBytes(first + "other", "left by the run");
    }
    EXPECT_FALSE(FolderExists(first));
    EXPECT_FALSE(FolderExists(second));
    EXPECT_EQ(parent.List(), std::vector<std::string>{});
}

TEST(WorkFolder, ItsAccessListAdmitsOnlyTheUserAdministratorsAndSystem)
{
    // The list the folder is created with (Wine derives a folder's list from its Unix mode
    // instead of keeping it, so the list is checked as the program gives it).
    AccessList access = ReadAccessList(PrivateFolderSddl().str());
    EXPECT_TRUE(access.bProtected) << "nothing is inherited from the temporary folder";
    EXPECT_EQ(access.nAces, 3);
    EXPECT_TRUE(access.bAllFullAndInherited);
    EXPECT_EQ(access.sids, (std::set<std::string>{"S-1-5-18", "S-1-5-32-544", CurrentUserSid()}));
}

TEST(WorkFolder, HeldAgainstRenameAndDeleteWhileTheRunLasts)
{
    ScratchFolder parent;
    CWorkFolder folder;
    ASSERT_TRUE(folder.Create(parent.Path().c_str()));
    std::string path = folder.GetPath().str();
    std::string bare = path.substr(0, path.size() - 1);
    EXPECT_FALSE(MoveFileA(bare.c_str(), (parent / "moved").c_str()));
    EXPECT_FALSE(RemoveDirectoryA(bare.c_str()));
    EXPECT_TRUE(FolderExists(path));
}

TEST(WorkFolder, AParentThatCannotHoldItGivesNoFolder)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch / "a file", "not a folder");
    for (const std::string& parent : {scratch / "missing\\", scratch / "a file\\"}) {
        CWorkFolder folder;
        EXPECT_FALSE(folder.Create(parent.c_str())) << parent;
        EXPECT_TRUE(folder.GetPath().IsEmpty());
    }
}

TEST(WorkFolder, AFileOpenedToDeleteOnCloseGoesWithItsHandle)
{
    ScratchFolder parent;
    CWorkFolder folder;
    ASSERT_TRUE(folder.Create(parent.Path().c_str()));
    std::string path = folder.GetPath().str() + kDataArchiveFileName;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite |
                                                CFile::osDeleteOnClose));
        file.Write("abc", 3);
        // Nobody else may write it while the run holds it.
        HANDLE hOther = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(hOther, INVALID_HANDLE_VALUE);
        if (hOther != INVALID_HANDLE_VALUE)
            CloseHandle(hOther);
        EXPECT_TRUE(FileExists(path));
    }
    EXPECT_FALSE(FileExists(path));
}

TEST(WorkFolder, AnElevatedRunTakesTheSystemsTemporaryFolderWhereThereIsOne)
{
    const std::string systemTemp = std::string(GetWindowsFolder().c_str()) + kSystemTempFolderName + "\\";
    const std::string userTemp = GetTempFolder().str();
    const bool bPresent = GetFileAttributesA(systemTemp.c_str()) != INVALID_FILE_ATTRIBUTES;
    struct Case {
        bool bElevated;
        bool bSystemTemp;  // the Windows folder has a SystemTemp folder
        std::string parent;
    };
    const Case cases[] = {
        {true, true, systemTemp},
        {true, false, userTemp},
        {false, true, userTemp},
        {false, false, userTemp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bElevated ? "elevated" : "not elevated") +
                     (c.bSystemTemp ? ", with SystemTemp" : ", without SystemTemp"));
        if (c.bSystemTemp)
            CreateDirectoryA(systemTemp.c_str(), nullptr);
        else
            RemoveDirectoryA(systemTemp.c_str());
        ASSERT_EQ(GetFileAttributesA(systemTemp.c_str()) != INVALID_FILE_ATTRIBUTES, c.bSystemTemp);
        EXPECT_EQ(GetWorkFolderParent(c.bElevated).str(), c.parent);
    }
    if (bPresent)
        CreateDirectoryA(systemTemp.c_str(), nullptr);
    else
        RemoveDirectoryA(systemTemp.c_str());
}
