// A program for the tests to ask Wine what a process of the test's environment sees, in UTF-8 on
// its output: "probe acp" prints the ANSI code page (GetACP); "probe link FILE" prints the target
// path, the path of the target's item list, the arguments and the description that the shell's
// link object reads from a shortcut file.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

int PrintLink(const wchar_t* path)
{
    if (FAILED(CoInitialize(nullptr)))
        return 3;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int rc = 4;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ))) {
        wchar_t target[MAX_PATH] = L"", item[MAX_PATH] = L"", arguments[1024] = L"", description[1024] = L"";
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        LPITEMIDLIST pidl = nullptr;
        if (SUCCEEDED(link->GetIDList(&pidl)) && pidl) {
            SHGetPathFromIDListW(pidl, item);
            CoTaskMemFree(pidl);
        }
        link->GetArguments(arguments, 1024);
        link->GetDescription(description, 1024);
        printf("target=%s\nitem=%s\narguments=%s\ndescription=%s\n", Utf8(target).c_str(), Utf8(item).c_str(),
               Utf8(arguments).c_str(), Utf8(description).c_str());
        rc = 0;
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return rc;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 2 && lstrcmpW(argv[1], L"acp") == 0) {
        printf("%u\n", GetACP());
        return 0;
    }
    if (argc == 3 && lstrcmpW(argv[1], L"link") == 0)
        return PrintLink(argv[2]);
    fprintf(stderr, "usage: probe acp | probe link FILE\n");
    return 2;
}
