// The setup script that a build carries: the project's script keys with entries numbered and placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "build_sums.h"
#include "project/project.h"

// UTF-8 INI text after the mark EF BB BF (the setup program reads a script without it in the
// ANSI code page), with CR LF line ends: [Setup] with the entry count, then [Entry0] ... in order, each
// file entry with the Offset of its file in the data archive (fileOffsets[nFile]), then the
// project's other sections unchanged. With sums, [Setup] also gets BuildId and Volume1CRC,
// Volume2CRC, ... after the entry count, and each file entry its CRC after its Offset.
std::string RenderScript(const Project& project, const std::vector<int32_t>& fileOffsets,
                         const BuildSums* pSums = nullptr);

// The same text a little at a time, for scripts too large to hold at once: its length, and the
// text itself passed to sink as it is made.
using ScriptSink = std::function<void(const char*, size_t)>;
size_t ScriptLength(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums);
void StreamScript(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums,
                  const ScriptSink& sink);
