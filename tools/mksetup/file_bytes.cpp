// Small file helpers of the builder.
#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include "errors.h"

std::string ErrnoText()
{
    return std::strerror(errno);
}

FilePtr OpenForReading(const std::string& path)
{
    // On POSIX, fopen can open a folder for reading and only the reads fail afterwards, so the
    // folder case is caught here with a clear message. A failed stat is not reported here; fopen
    // then gives the cause.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw InputError("cannot read " + path + ": it is a folder");
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        throw InputError("cannot read " + path + ": " + ErrnoText());
    return f;
}

std::string ReadWholeFile(const std::string& path)
{
    FilePtr f = OpenForReading(path);
    std::string bytes;
    char buffer[65536];
    size_t n;
    // A return of 0 from fread means either end of file or an error, so ferror after the loop
    // tells the two apart.
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        bytes.append(buffer, n);
    if (std::ferror(f.get()))
        throw InputError("cannot read " + path + ": " + ErrnoText());
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path + ": " + ErrnoText());
    // fclose runs even when fwrite fell short, so the handle is always released. A failed close,
    // such as buffered bytes that could not be flushed, also counts as a failed write.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path + ": " + ErrnoText());
}

uint64_t RegularFileSize(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw InputError("cannot read " + path + ": " + ErrnoText());
    // Folders, devices and pipes are refused because their st_size is not a content length.
    if (!S_ISREG(st.st_mode))
        throw InputError("cannot read " + path + ": not a regular file");
    return static_cast<uint64_t>(st.st_size);
}

FilePtr CreateUnnamedFile(const std::string& folder)
{
    // mkstemp replaces the trailing XXXXXX in place, which is why it gets the string's own mutable
    // buffer.
    std::string name = folder + "/spill-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file in " + folder + ": " + ErrnoText());
    // Once the name is unlinked, the open descriptor is the only reference left, so the system
    // frees the file's space when the last handle closes.
    unlink(name.c_str());
    FilePtr f(fdopen(fd, "w+b"));
    if (!f) {
        // The cause is read before close, because close may change errno.
        std::string cause = ErrnoText();
        close(fd);
        throw std::runtime_error("cannot open a temporary file in " + folder + ": " + cause);
    }
    return f;
}

void MakeFolderFor(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent, meaning the current folder, so there is nothing to
    // make. Any error from is_directory falls through to create_directories, which reports its
    // own.
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("cannot create the folder " + folder.string() + ": " + ec.message());
}
