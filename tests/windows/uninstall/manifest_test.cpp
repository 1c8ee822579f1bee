// The manifest in the built uninst.exe: administrator rights, common controls 6, per-monitor DPI
// awareness (version 2, and the older element for Windows 7 to 8.1) and the Windows versions it
// is made for, read from the file as Windows reads it before a start.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "uninstaller_run.h"

namespace {

// The manifest resource (RT_MANIFEST, id 1: the one CreateProcess reads) of the module, or ""
// when it has none.
std::string ProcessManifest(HMODULE hModule)
{
    HRSRC hResource = FindResourceA(hModule, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    if (!hResource)
        return std::string();
    const void* pData = LockResource(LoadResource(hModule, hResource));
    return pData ? std::string(static_cast<const char*>(pData), SizeofResource(hModule, hResource)) : std::string();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// It asks for nothing: a per-user product is removed with the user's own rights, and for a
// per-machine one it starts itself again through the consent.
TEST(UninstallManifestTest, TheUninstallerRunsWithTheRightsItIsGiven)
{
    HMODULE hModule = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hModule, nullptr) << UninstallerPath();
    std::string manifest = ProcessManifest(hModule);
    FreeLibrary(hModule);

    ASSERT_FALSE(manifest.empty()) << UninstallerPath() << " has no manifest";
    const char* const expected[] = {
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        ">true/pm</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
    };
    for (const char* part : expected)
        EXPECT_TRUE(Contains(manifest, part)) << part << " missing in\n" << manifest;
}

TEST(UninstallManifestTest, TheTestProgramLinkingTheUninstallersResourcesHasNone)
{
    // It runs the uninstaller's dialog and strings in-process and starts uninst.exe: were the
    // manifest among those resources, it would ask for elevation too.
    EXPECT_EQ(ProcessManifest(GetModuleHandleA(nullptr)), "");
}
