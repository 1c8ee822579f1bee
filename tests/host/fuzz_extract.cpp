// libFuzzer target: arbitrary archive bytes and offsets through the entry reader.
#include <cstdio>
#include <string>
#include <unistd.h>
#include "support/extract_file.h"
#include "framework/file.h"
#include "fuzz_input.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kFuzzPrefixSize)
        return 0;
    int32_t nOffset = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    bool bAppend = data[4] & 1;
    // One folder for the whole run, removed when the fuzzer exits.
    static const ScratchFolder s_folder;
    static const std::string archive = s_folder / "archive";
    static const std::string dest = s_folder / "dest";
    FILE* f = fopen(archive.c_str(), "wb");
    fwrite(data + kFuzzPrefixSize, 1, size - kFuzzPrefixSize, f);
    fclose(f);
    if (!bAppend)
        unlink(dest.c_str());
    ExtractArchiveEntry(archive.c_str(), dest.c_str(), nOffset, bAppend);
    return 0;
}
