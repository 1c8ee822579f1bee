// AfxFatalError, and the allocation functions that end the program when memory runs out instead
// of throwing: a failed allocation is the one error a program without exceptions cannot return.
#include "fatal_error.h"

#include <cstdlib>
#include <new>
#include "message_box.h"

namespace {

const char kOutOfMemoryText[] = "There is not enough memory to go on.";

void (*g_pfnReport)(const char*) = nullptr;
UINT g_nExitCode = 1;
void (*g_pfnCleanup)(void*) = nullptr;
void* g_pCleanupContext = nullptr;
bool g_bEnding = false;

void* Allocate(size_t nBytes)
{
    void* p = malloc(nBytes ? nBytes : 1);
    if (!p)
        AfxFatalError(kOutOfMemoryText);
    return p;
}

}  // namespace

void AfxFatalError(const char* pszText)
{
    // Telling may need memory too: a second fatal error ends at once.
    if (g_bEnding)
        ExitProcess(g_nExitCode);
    g_bEnding = true;
    if (g_pfnCleanup)
        g_pfnCleanup(g_pCleanupContext);
    if (g_pfnReport)
        g_pfnReport(pszText);
    else
        AfxMessageBox(pszText, MB_OK | MB_ICONERROR);
    ExitProcess(g_nExitCode);
}

void AfxSetFatalErrorHandling(void (*pfnReport)(const char*), UINT nExitCode)
{
    g_pfnReport = pfnReport;
    g_nExitCode = nExitCode;
}

void AfxSetFatalCleanup(void (*pfnCleanup)(void*), void* pContext)
{
    g_pfnCleanup = pfnCleanup;
    g_pCleanupContext = pContext;
}

void* operator new(size_t nBytes)
{
    return Allocate(nBytes);
}

void* operator new[](size_t nBytes)
{
    return Allocate(nBytes);
}

void* operator new(size_t nBytes, const std::nothrow_t&) noexcept
{
    return malloc(nBytes ? nBytes : 1);
}

void* operator new[](size_t nBytes, const std::nothrow_t&) noexcept
{
    return malloc(nBytes ? nBytes : 1);
}

void operator delete(void* p) noexcept
{
    free(p);
}

void operator delete[](void* p) noexcept
{
    free(p);
}

void operator delete(void* p, size_t) noexcept
{
    free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    free(p);
}
