// The setup program's and the uninstaller's entry point, in place of the C runtime's start-up code
// (they link with -nostartfiles: cmake/windows.cmake). The programs read their command line from
// the system (win_app.cpp), use no thread-local data, no signals and no exceptions, and end through
// ExitProcess; so the runtime's argument parsing, TLS callbacks, exception handler and tables are
// not linked (about 10 KiB of the 32-bit program). What the runtime did that they need is here:
// the constructors of static objects before WinMain, the functions registered with atexit (the
// destructors of local statics) after it. The C library itself (msvcrt.dll) sets itself up when
// it is loaded.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <stdio.h>
#include <wchar.h>

extern "C" {

// The C library functions the programs call, named here in code that is not optimised at link
// time (this file is compiled without it: cmake/windows.cmake), so that the linker takes them from
// msvcrt before it links the programs' optimised code. Without the runtime's start-up objects,
// which name them otherwise, this linker crashes (a segmentation fault) when such a function is
// first asked for by the optimised code. A function the programs start to call goes here too.
__attribute__((used)) void* const g_pCLibraryFunctions[] = {
    reinterpret_cast<void*>(_stricmp), reinterpret_cast<void*>(_strdup),
    reinterpret_cast<void*>(_vsnprintf), reinterpret_cast<void*>(atoi),
    reinterpret_cast<void*>(calloc), reinterpret_cast<void*>(free), reinterpret_cast<void*>(malloc),
    reinterpret_cast<void*>(realloc), reinterpret_cast<void*>(memchr),
    reinterpret_cast<void*>(memcmp), reinterpret_cast<void*>(memcpy),
    reinterpret_cast<void*>(memmove), reinterpret_cast<void*>(memset),
    reinterpret_cast<void*>(strcspn), reinterpret_cast<void*>(strspn),
    reinterpret_cast<void*>(strlen), reinterpret_cast<void*>(strncmp),
    reinterpret_cast<void*>(strcmp), reinterpret_cast<void*>(strchr), reinterpret_cast<void*>(wcslen),
    reinterpret_cast<void*>(wcsncmp), reinterpret_cast<void*>(abort),
};

// The linker's list of static constructors (.ctors): -1, the constructors, a null pointer.
extern void (*__CTOR_LIST__[])();

// Enough for the programs' local statics with destructors (a handful); one more ends the program
// as failed rather than losing a destructor silently.
static void (*g_pfnAtExit[32])();
static unsigned g_nAtExit;

int __cdecl atexit(void (*pfn)())
{
    if (g_nAtExit == sizeof g_pfnAtExit / sizeof g_pfnAtExit[0])
        return -1;
    g_pfnAtExit[g_nAtExit++] = pfn;
    return 0;
}

void WinMainCRTStartup()
{
    unsigned nConstructors = 0;
    while (__CTOR_LIST__[nConstructors + 1])
        ++nConstructors;
    // From the last to the first, as the runtime runs them.
    for (unsigned i = nConstructors; i > 0; --i)
        __CTOR_LIST__[i]();
    const int nExitCode = WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    while (g_nAtExit)
        g_pfnAtExit[--g_nAtExit]();
    ExitProcess(static_cast<UINT>(nExitCode));
}

}  // extern "C"
