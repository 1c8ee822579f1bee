// zlib's crc32 for the Windows programs: the same function, without zlib's 8 KB of code and tables.
//
// The setup program computes CRC-32 by carry-less multiplication (archive/crc32_clmul.h) and needs
// a byte-wise CRC only for the last bytes of a buffer, or on the rare processor without those
// instructions. zlib's inflate refers to crc32 (for gzip streams, which the programs never read),
// so a definition here keeps zlib's own out of the link. The table is made at the first call and
// kept for the program's life.
#include <cstdint>
#include <zlib.h>

namespace {

// Allocated rather than a zero-filled array, which this compiler places in the file's data when
// every variable has a section of its own.
uint32_t* g_pTable = nullptr;

void MakeTable()
{
    uint32_t* pTable = new uint32_t[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        pTable[n] = c;
    }
    g_pTable = pTable;
}

}  // namespace

extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len)
{
    if (!buf)
        return 0;
    if (!g_pTable)
        MakeTable();
    uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
    while (len--)
        c = g_pTable[(c ^ *buf++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
