// The version resource in a program's bytes, as the tests find and change it: the file version
// of the fixed part (VS_FIXEDFILEINFO), found by its key and checked by its signature 0xFEEF04BD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The offset of the fixed part: 40 bytes into the version resource, whose key L"VS_VERSION_INFO"
// starts 6 bytes into it. Throws std::runtime_error when the program has no such fixed part.
size_t FixedInfoOffset(const std::string& program);

// The file version (dwFileVersionMS, then dwFileVersionLS) as one number, as ReadFileVersion
// gives it.
uint64_t FileVersionOf(const std::string& program);

// The same program with another file version: it runs as before.
std::string WithFileVersion(std::string program, uint64_t nVersion);

// "1.0.0.0"
std::string VersionText(uint64_t nVersion);
