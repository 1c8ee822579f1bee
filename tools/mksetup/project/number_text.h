// Numbers as publishers write them in project files and on the command line.
#pragma once

#include <cstdint>
#include <string>

// A whole decimal integer with an optional sign that fits 32 bits signed; false otherwise.
bool ParseInt32(const std::string& text, int32_t* pValue);
// A byte count with an optional suffix k, M or G (powers of 1024): "1440k", "650M", "100000".
// False when malformed or beyond 64 bits.
bool ParseByteSize(const std::string& text, uint64_t* pBytes);
// A byte count for people: "812 B", "13.4 KiB", "1.2 GiB".
std::string FormatBytes(double nBytes);
