// Extraction of one archive entry to a file, and the zlib wrapper it uses.
#pragma once

#include <cstdint>
#include "archive_format.h"
#include "framework/cstring.h"

// Bytes of a stored entry copied per read and write.
constexpr int32_t kExtractChunkSize = 1024000;

// Inflates one zlib stream. On entry *pnDstLen is the capacity of pDst; on success
// it becomes the number of bytes produced and the result is true. On any zlib error
// (output too small, corrupt data, no memory) the result is false and *pnDstLen is
// left unchanged.
bool UncompressBuffer(const unsigned char* pSrc, uint32_t nSrcLen, unsigned char* pDst, uint32_t* pnDstLen);

// Writes the content of the entry whose header starts nOffset bytes into strArchive
// to strDest: created or truncated, or extended when bAppend is set. True when the
// whole content was written. False without a message when a file cannot be opened,
// the header lies outside the archive, the magic is wrong, a size is impossible, the
// data runs past the end of the archive, or decompression fails or yields another
// length. A failure after the destination was opened leaves it as it was opened.
// Read, write and seek errors throw CFileException, memory exhaustion
// CMemoryException, with both files closed.
bool ExtractArchiveEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend);
