// What a continuation volume is called, for the setup program and the builder alike, and where
// the volume prompt first looks for one.
#pragma once

#include <cstddef>

// The current folder: volumes beside the setup program are found by just pressing OK.
constexpr char kVolumeDefaultFolder[] = ".\\";

// Volume number n (2 or more) is the prefix, n in decimal without leading zeros, the suffix:
// setup2.vol.
constexpr char kVolumeFilePrefix[] = "setup";
constexpr char kVolumeFileSuffix[] = ".vol";
// Room for the name of any volume number and its terminating zero.
constexpr size_t kVolumeFileNameSize = sizeof kVolumeFilePrefix - 1 + 10 + sizeof kVolumeFileSuffix;

// Writes the name of volume nNumber (above 0) into name. It calls no library function and
// allocates nothing, so that the builder's signal handler can name the volumes it removes.
inline void FormatVolumeFileName(int nNumber, char (&name)[kVolumeFileNameSize])
{
    size_t nPos = 0;
    for (const char* p = kVolumeFilePrefix; *p; ++p)
        name[nPos++] = *p;
    char digits[10];
    int nDigits = 0;
    for (unsigned n = static_cast<unsigned>(nNumber); n > 0 && nDigits < 10; n /= 10)
        digits[nDigits++] = static_cast<char>('0' + n % 10);
    while (nDigits > 0)
        name[nPos++] = digits[--nDigits];
    for (const char* p = kVolumeFileSuffix; *p; ++p)
        name[nPos++] = *p;
    name[nPos] = '\0';
}
