// Reading a program's TEXTS resource: records of a 16-bit id, a 16-bit length and UTF-8 bytes.
#include "program_texts.h"

std::string ProgramText(HMODULE hModule, unsigned nId)
{
    HRSRC hInfo = FindResourceW(hModule, L"TEXTS", MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    const unsigned char* p = hData ? static_cast<const unsigned char*>(LockResource(hData)) : nullptr;
    if (!p)
        return std::string();
    const unsigned char* pEnd = p + SizeofResource(hModule, hInfo);
    while (pEnd - p >= 4) {
        const unsigned nEntry = p[0] | p[1] << 8;
        const size_t nLength = p[2] | p[3] << 8;
        p += 4;
        if (nLength > static_cast<size_t>(pEnd - p))
            break;
        if (nEntry == nId)
            return std::string(reinterpret_cast<const char*>(p), nLength);
        p += nLength;
    }
    return std::string();
}
