// Small file helpers of the builder: whole reads, owned FILE handles, unnamed temporary files, errno text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opens for reading; InputError "cannot read PATH: cause" when that fails.
FilePtr OpenForReading(const std::string& path);
// The whole content of a file; InputError naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes bytes to a new file (truncating); std::runtime_error naming the file on failure.
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Size of a regular file; InputError when it is missing or not a regular file.
uint64_t RegularFileSize(const std::string& path);
// A new temporary file in folder, open for writing and reading, whose name is removed at once:
// it vanishes when closed, also when the builder is killed. std::runtime_error naming the folder.
FilePtr CreateUnnamedFile(const std::string& folder);
// Makes the folder that will hold path, and the folders above it, where they are missing;
// std::runtime_error "cannot create the folder F: cause" when that fails.
void MakeFolderFor(const std::string& path);
// The text of the current errno.
std::string ErrnoText();
