// Whole files as byte strings, and reproducible bytes to fill them with.
#pragma once

#include <cstddef>
#include <string>

// The whole file; throws std::runtime_error naming the file and the cause when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates or replaces the file with exactly these bytes; throws std::runtime_error naming the
// file and the cause when that fails.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Whether a file (not a folder), or a folder, is at path; a trailing separator is allowed.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// n bytes of numbered text lines that zlib shrinks well; the same seed gives the same bytes.
std::string TextBytes(size_t n, unsigned seed = 1);
// n random bytes that zlib cannot shrink; the same seed gives the same bytes on every platform.
std::string RandomBytes(size_t n, unsigned seed = 1);
