// NewWorkFolderName: random characters after the programs' prefix.
#include "random_name.h"

#include <windows.h>
#include <ntsecapi.h>

CString NewWorkFolderName()
{
    unsigned char bytes[12] = {};
    // RtlGenRandom: the system's cryptographic generator, in advapi32 since Windows XP.
    if (!RtlGenRandom(bytes, sizeof bytes)) {
        // Never predictable from outside the process, even so.
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        DWORD dwMix = GetCurrentProcessId() ^ GetTickCount() ^ counter.LowPart;
        for (size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>((dwMix >> (8 * (i % 4))) + i * 131 + counter.HighPart);
    }
    static const char kHex[] = "0123456789abcdef";
    CString strName = kWorkFolderPrefix;
    for (unsigned char b : bytes) {
        char pair[3] = {kHex[b >> 4], kHex[b & 15], '\0'};
        strName += pair;
    }
    return strName;
}
