// CRC-32 of archive content (zlib's polynomial) and its text in the setup script: 8 hex digits.
#pragma once

#include <cstddef>
#include <cstdint>

// Characters of a CRC's text, without the terminating zero.
constexpr size_t kCrcTextLength = 8;

// Continues nCrc (0 to start) over nSize bytes at pData; returns the new value.
uint32_t UpdateCrc32(uint32_t nCrc, const void* pData, size_t nSize);

// Writes nCrc as 8 upper-case hex digits and a terminating zero into text.
void FormatCrc32(uint32_t nCrc, char (&text)[kCrcTextLength + 1]);

// Reads exactly 8 hex digits (either case, nothing else) into *pnCrc; false, *pnCrc unchanged,
// for anything else.
bool ParseCrc32(const char* pszText, uint32_t* pnCrc);
