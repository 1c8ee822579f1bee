// CRC-32 (zlib's polynomial) by carry-less multiplication, on x86 processors that have it: four
// to eight times the speed of zlib's tables, which the setup program would otherwise spend on
// every byte it installs.
#pragma once

#include <cstddef>
#include <cstdint>

// True when this processor has the instructions (PCLMULQDQ and SSE4.1); checked once.
bool HasClmulCrc32();

// Continues nCrc over nSize bytes at p, where nSize is at least kClmulCrcMinimum and a multiple
// of 16. Only when HasClmulCrc32().
constexpr size_t kClmulCrcMinimum = 64;
uint32_t ClmulCrc32(uint32_t nCrc, const unsigned char* p, size_t nSize);
