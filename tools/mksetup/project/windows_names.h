// The rules a file or folder name must follow on Windows, and how Windows measures and compares names.
#pragma once

#include <string>

// Longest name of one file or folder (NTFS and the long names of FAT), in UTF-16 code units.
constexpr size_t kMaxNameLength = 255;

// Why Windows cannot hold name (UTF-8) as the name of one file or folder, or "" when it can: a
// phrase to follow the name in a message ("holds '?', ..."). Refused: an empty name, bytes that are
// not UTF-8, control characters, < > : " / \ | ? *, a trailing dot or space (Windows drops them),
// the device names CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9 and LPT1-LPT9 (also with ¹ ² ³)
// in any case and with any extension, and names over kMaxNameLength. Other letters of any script
// are valid.
std::string NameProblem(const std::string& name);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(const std::string& text);

// The length of a UTF-8 text in UTF-16 code units, the measure of Windows' path limits (a letter
// beyond U+FFFF counts two). Bytes that are not UTF-8 count one each.
size_t Utf16Length(const std::string& utf8);

// The name in the form in which names compare without regard to case: two names whose forms are
// equal are one file for Windows. Letters of the Latin, Greek, Cyrillic and Armenian scripts
// (and the full-width Latin ones) are folded to small letters; Windows' own table covers more,
// so names that differ in the case of other scripts' letters pass as different.
std::string FoldedName(const std::string& utf8);
