// CRC-32 through zlib, and its 8-digit text.
#include "content_crc.h"

#include <limits>
#include "crc32_clmul.h"
#include <zlib.h>

uint32_t UpdateCrc32(uint32_t nCrc, const void* pData, size_t nSize)
{
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    // Only whole 16-byte blocks are folded: 100 bytes give 96 to ClmulCrc32 and 4 to zlib; under
    // 64 bytes everything goes to zlib.
    if (nSize >= kClmulCrcMinimum && HasClmulCrc32()) {
        size_t nFolded = nSize & ~static_cast<size_t>(15);
        nCrc = ClmulCrc32(nCrc, p, nFolded);
        p += nFolded;
        nSize -= nFolded;
    }
    // zlib takes a 32-bit length: larger buffers go through in slices.
    uLong nValue = nCrc;
    while (nSize > 0) {
        // Example with a 32-bit uInt: 5 GiB goes as 4 GiB minus one byte, then the remainder.
        uInt nSlice = nSize > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max()
                                                                : static_cast<uInt>(nSize);
        nValue = crc32(nValue, p, nSlice);
        p += nSlice;
        nSize -= nSlice;
    }
    return static_cast<uint32_t>(nValue);
}

void FormatCrc32(uint32_t nCrc, char (&text)[kCrcTextLength + 1])
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < kCrcTextLength; ++i)
        text[i] = kDigits[(nCrc >> (28 - 4 * i)) & 0xF];
    text[kCrcTextLength] = 0;
}

bool ParseCrc32(const char* pszText, uint32_t* pnCrc)
{
    uint32_t nValue = 0;
    for (size_t i = 0; i < kCrcTextLength; ++i) {
        char c = pszText[i];
        uint32_t nDigit;
        if (c >= '0' && c <= '9')
            nDigit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            nDigit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            nDigit = uint32_t(c - 'A' + 10);
        else
            return false;  // also the end of a shorter text
        nValue = nValue << 4 | nDigit;
    }
    // A ninth character is refused, so "1A2B3C4D5" fails; a shorter text fails at its terminating
    // zero, which is no hex digit.
    if (pszText[kCrcTextLength] != 0)
        return false;
    *pnCrc = nValue;
    return true;
}
