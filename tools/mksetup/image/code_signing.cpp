// Running osslsigncode with its output kept for the error message.
#include "code_signing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "errors.h"
#include "file_bytes.h"

namespace {

// Its last lines are enough to tell why signing failed.
constexpr long kMessageTail = 2000;

std::string Tail(FILE* f)
{
    std::fflush(f);
    long nEnd = (std::fseek(f, 0, SEEK_END) == 0) ? std::ftell(f) : 0;
    long nStart = nEnd > kMessageTail ? nEnd - kMessageTail : 0;
    std::fseek(f, nStart, SEEK_SET);
    std::string text(static_cast<size_t>(nEnd - nStart), '\0');
    text.resize(std::fread(&text[0], 1, text.size(), f));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

uint64_t SignatureRoom(const std::string& certPath, const std::string& keyPath)
{
    uint64_t nCertificate = 0;
    try {
        nCertificate = RegularFileSize(certPath);
    } catch (const InputError& e) {
        throw InputError(std::string("signing certificate: ") + e.what());
    }
    try {
        RegularFileSize(keyPath);
    } catch (const InputError& e) {
        throw InputError(std::string("signing key: ") + e.what());
    }
    return nCertificate + kSignatureOverhead;
}

void SignSetupProgram(const std::string& inPath, const std::string& outPath, const std::string& certPath,
                      const std::string& keyPath, const std::string& description)
{
    FilePtr output(std::tmpfile());
    if (!output)
        throw std::runtime_error("cannot create a temporary file: " + ErrnoText());
    std::vector<std::string> args = {kSigningTool, "sign", "-certs", certPath, "-key", keyPath, "-h", "sha256",
                                     "-n", description, "-in", inPath, "-out", outPath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("cannot start ") + kSigningTool + ": " + ErrnoText());
    if (pid == 0) {
        int fd = fileno(output.get());
        int nullIn = open("/dev/null", O_RDONLY);
        if (nullIn >= 0)
            dup2(nullIn, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        execvp(kSigningTool, argv.data());
        std::fprintf(stderr, "cannot run %s: %s (install the package %s)\n", kSigningTool, std::strerror(errno),
                     kSigningTool);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot wait for ") + kSigningTool + ": " + ErrnoText());
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("signing the setup program with ") + certPath + " and " + keyPath +
                                 " failed: " + Tail(output.get()));
}
