// The fuzzer's input layout: 4 bytes offset (little-endian), 1 byte of flags, then the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kFuzzPrefixSize = 5;

inline std::string MakeFuzzInput(int32_t nOffset, bool bAppend, const std::string& archive)
{
    std::string input(kFuzzPrefixSize, '\0');
    for (int i = 0; i < 4; ++i)
        input[i] = static_cast<char>(static_cast<uint32_t>(nOffset) >> (8 * i));
    input[4] = bAppend ? 1 : 0;
    return input + archive;
}
