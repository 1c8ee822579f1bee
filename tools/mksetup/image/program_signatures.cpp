// The setup program read in place, the uninstaller through a temporary copy of its entry.
#include "program_signatures.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include "archive/archive_end.h"
#include "byte_source.h"
#include "entry_check.h"

namespace {

// A temporary file, removed with this object.
class TemporaryFile {
public:
    TemporaryFile()
    {
        // TMPDIR is used when it is set and non-empty; otherwise the file goes in /tmp.
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder && *folder ? folder : "/tmp") + "/mksetup-uninst-XXXXXX";
        // mkstemp rewrites the X's in m_path in place and creates the file, returning its
        // descriptor.
        int fd = mkstemp(&m_path[0]);
        if (fd < 0)
            throw std::runtime_error("cannot create a temporary file like " + m_path + ": " + ErrnoText());
        m_file.reset(fdopen(fd, "w+b"));
        // The constructor has not finished at this point, so the destructor will not run. The
        // descriptor and the file are therefore cleaned up here.
        if (!m_file) {
            close(fd);
            unlink(m_path.c_str());
            throw std::runtime_error("cannot open " + m_path + ": " + ErrnoText());
        }
    }
    // The name is unlinked in the destructor body. m_file is closed afterwards, when the members
    // are destroyed.
    ~TemporaryFile() { unlink(m_path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }
    FILE* File() const { return m_file.get(); }

private:
    std::string m_path;
    FilePtr m_file;
};

SignatureReport SignatureOf(ByteSource& program, const std::string& path, const std::string& caFile)
{
    SourceBytes bytes(program);
    // A program without a security directory gets an empty report, and the signing tool is never
    // run.
    if (!HasSecurityDirectory(bytes))
        return SignatureReport();
    return ReadSignature(path, caFile);
}

}  // namespace

ProgramSignatures ReadProgramSignatures(SetupImage& image, const std::string& caFile)
{
    ProgramSignatures signatures;
    signatures.setup = SignatureOf(image.File(), image.Path(), caFile);
    TemporaryFile copy;
    try {
        CopyEntryContent(image.File(), image.Trailer().nUninstallOffset, copy.File());
    } catch (const std::runtime_error& e) {
        signatures.uninstaller.problem = e.what();
        return signatures;
    }
    // The flush ensures every copied byte is in the file before FileSource and the tool read it by
    // path.
    if (std::fflush(copy.File()) != 0)
        throw std::runtime_error("cannot write " + copy.Path() + ": " + ErrnoText());
    FileSource uninstaller(copy.Path());
    signatures.uninstaller = SignatureOf(uninstaller, copy.Path(), caFile);
    return signatures;
}
