// Finding and changing the file version in a program's bytes.
#include "version_resource.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// From the key to the fixed part, and the fixed part's signature and file version fields.
constexpr size_t kKeyToFixedInfo = 34;
// Byte offsets, within the fixed part, of the two 32-bit halves of the file version.
constexpr size_t kFileVersionMs = 8;
constexpr size_t kFileVersionLs = 12;
constexpr size_t kFixedInfoSize = 52;

}  // namespace

size_t FixedInfoOffset(const std::string& program)
{
    // The key in UTF-16LE followed by its wide terminator. sizeof - 1 drops only the literal's own
    // trailing NUL.
    static const char kKey[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0";
    const size_t nKey = program.find(std::string(kKey, sizeof kKey - 1));
    uint32_t nSignature = 0;
    // Only the first match of the key is checked. The bounds test keeps the whole 52-byte fixed
    // part inside the bytes, so the reads and writes at offsets 8 and 12 stay in range.
    if (nKey != std::string::npos && nKey + kKeyToFixedInfo + kFixedInfoSize <= program.size())
        memcpy(&nSignature, &program[nKey + kKeyToFixedInfo], sizeof nSignature);
    if (nSignature != kFixedInfoSignature)
        throw std::runtime_error("the program has no version resource with a fixed part");
    return nKey + kKeyToFixedInfo;
}

uint64_t FileVersionOf(const std::string& program)
{
    const size_t nFixed = FixedInfoOffset(program);
    uint32_t nMs, nLs;
    // memcpy avoids an unaligned 32-bit read from inside the string.
    memcpy(&nMs, &program[nFixed + kFileVersionMs], sizeof nMs);
    memcpy(&nLs, &program[nFixed + kFileVersionLs], sizeof nLs);
    return uint64_t(nMs) << 32 | nLs;
}

// The program is taken by value, so the caller's bytes are not changed.
std::string WithFileVersion(std::string program, uint64_t nVersion)
{
    const size_t nFixed = FixedInfoOffset(program);
    const uint32_t nMs = uint32_t(nVersion >> 32), nLs = uint32_t(nVersion);
    memcpy(&program[nFixed + kFileVersionMs], &nMs, sizeof nMs);
    memcpy(&program[nFixed + kFileVersionLs], &nLs, sizeof nLs);
    return program;
}

std::string VersionText(uint64_t nVersion)
{
    return std::to_string(nVersion >> 48) + "." + std::to_string(nVersion >> 32 & 0xFFFF) + "." +
           std::to_string(nVersion >> 16 & 0xFFFF) + "." + std::to_string(nVersion & 0xFFFF);
}
