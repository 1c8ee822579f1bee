// The bytes of an INI file turned into the ANSI text the profile functions work on.
#pragma once

#include <string>

// Without a byte order mark the bytes are the text. After a UTF-8 mark (EF BB BF) or a UTF-16 mark
// (FF FE little-endian, FE FF big-endian) the rest is decoded and written in code page 1252, the
// ANSI code page of our test systems: a character that page lacks becomes '?' (one per UTF-16 unit,
// so two for a character beyond U+FFFF), as does each malformed UTF-8 piece. The platform maps some
// characters outside the page to a similar one ("best fit", U+0100 to 'A'); those are not reproduced.
std::string DecodeIniBytes(const std::string& bytes);
