// IsRunningImage: NtAreMappedFilesTheSame, as the system's loader uses it to find a library
// loaded already under another name, on the program's image and an image view of the file.
#include "running_image.h"

namespace {

typedef LONG(NTAPI* AreMappedFilesTheSameFunction)(PVOID, PVOID);

// Owners of the mapping and of its view.
struct MappingHandle {
    HANDLE h;
    ~MappingHandle()
    {
        if (h)
            CloseHandle(h);
    }
};

struct MappedView {
    void* p;
    ~MappedView()
    {
        if (p)
            UnmapViewOfFile(p);
    }
};

}  // namespace

bool IsRunningImage(HANDLE hFile)
{
    auto pfnSame = reinterpret_cast<AreMappedFilesTheSameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtAreMappedFilesTheSame")));
    if (!pfnSame)
        return false;
    // An image view, as the program's own is: the system compares the files behind two images.
    MappingHandle mapping{CreateFileMappingW(hFile, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr)};
    if (!mapping.h)
        return false;
    MappedView view{MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, 0)};
    return view.p && pfnSame(GetModuleHandleW(nullptr), view.p) == 0;
}
