// Writes the fuzzer's seed corpus with the archive writer: valid stored and compressed entries.
#include <cstdio>
#include <fstream>
#include <string>
#include "support/archive_entries.h"
#include "support/file_bytes.h"
#include "fuzz_input.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of the setup script\n";
    int n = 0;
    for (int level : {0, 1, 9}) {
        for (size_t size : {size_t(0), size_t(1), size_t(100), text.size()}) {
            std::string archive = dir + "/archive.tmp";
            ArchiveWriter writer;
            writer.Open(archive);
            writer.AppendRaw("MZ", 2);
            int32_t offset = level ? AppendCompressed(writer, text.data(), size, level)
                                   : AppendStored(writer, text.data(), size);
            writer.Close();
            std::ofstream out(dir + "/seed" + std::to_string(n++), std::ios::binary);
            out << MakeFuzzInput(offset, n % 2 == 0, ReadFileBytes(archive));
            std::remove(archive.c_str());
        }
    }
    return 0;
}
