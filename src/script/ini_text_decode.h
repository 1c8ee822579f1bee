// The bytes of an INI file turned into the UTF-8 text the parser works on.
#pragma once

#include <cstdint>
#include <string>

// After a UTF-8 mark (EF BB BF) the rest is the text, each malformed UTF-8 piece replaced by U+FFFD
// (cut as the platform cuts them). After a UTF-16 mark (FF FE little-endian, FE FF big-endian) the
// rest is decoded to UTF-8, a lone surrogate becoming U+FFFD. Without a mark the bytes are returned
// as they are: their code page is the caller's to know (the setup program turns text in the ANSI
// code page into UTF-8 before parsing; the builder reads UTF-8). Bytes moved in that need no
// decoding (none but the UTF-8 mark's removal) come back without a copy.
std::string DecodeIniBytes(std::string bytes);

// True when the bytes start with a byte order mark that DecodeIniBytes reads.
bool HasIniTextMark(const std::string& bytes);

// Appends code point c as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);
