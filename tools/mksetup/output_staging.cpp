// The staging folder and its removal, also from a signal handler.
#include "output_staging.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include "file_bytes.h"
#include "volume_layout.h"

namespace {

const char kStagedSetupName[] = "setup.part";
const char kDataArchiveName[] = "data.part";
const char kStagingPattern[] = ".mksetup-XXXXXX";

// What the signal handler removes; written before any file is created in the folder.
char g_stagingDir[4096];
volatile sig_atomic_t g_nLastVolume = 1;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: the names are built by hand.
void UnlinkIn(const char* dir, const char* name)
{
    char path[sizeof g_stagingDir + 32];
    size_t n = std::strlen(dir);
    std::memcpy(path, dir, n);
    path[n++] = '/';
    std::strcpy(path + n, name);
    unlink(path);
}

void RemoveStaged()
{
    if (!g_stagingDir[0])
        return;
    UnlinkIn(g_stagingDir, kStagedSetupName);
    UnlinkIn(g_stagingDir, kDataArchiveName);
    for (int v = 2; v <= g_nLastVolume; ++v) {
        char name[32] = "setup";
        char digits[12];
        int nDigits = 0;
        for (int x = v; x > 0; x /= 10)
            digits[nDigits++] = static_cast<char>('0' + x % 10);
        size_t pos = 5;
        while (nDigits > 0)
            name[pos++] = digits[--nDigits];
        std::strcpy(name + pos, ".vol");
        UnlinkIn(g_stagingDir, name);
    }
    rmdir(g_stagingDir);
}

extern "C" void OnTerminatingSignal(int nSignal)
{
    RemoveStaged();
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

}  // namespace

OutputStaging::OutputStaging(const std::string& setupPath)
{
    namespace fs = std::filesystem;
    fs::path final(setupPath);
    m_finalSetup = setupPath;
    m_finalDir = final.parent_path().empty() ? std::string(".") : final.parent_path().string();
    std::string pattern = m_finalDir + "/" + kStagingPattern;
    if (pattern.size() >= sizeof g_stagingDir)
        throw std::runtime_error("output path too long: " + setupPath);
    std::strcpy(g_stagingDir, pattern.c_str());
    g_nLastVolume = 1;
    if (!mkdtemp(g_stagingDir)) {
        std::string cause = ErrnoText();
        g_stagingDir[0] = 0;
        throw std::runtime_error("cannot create a folder in " + m_finalDir + ": " + cause);
    }
    for (int s : kSignals)
        std::signal(s, OnTerminatingSignal);
}

OutputStaging::~OutputStaging()
{
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    RemoveStaged();
    g_stagingDir[0] = 0;
}

std::string OutputStaging::StagedSetupPath() const
{
    return std::string(g_stagingDir) + "/" + kStagedSetupName;
}

std::string OutputStaging::DataArchivePath() const
{
    return std::string(g_stagingDir) + "/" + kDataArchiveName;
}

std::string OutputStaging::StagedVolumePath(int nNumber)
{
    g_nLastVolume = nNumber;
    return std::string(g_stagingDir) + "/" + VolumeFileName(nNumber);
}

void OutputStaging::Commit(int nLastVolume)
{
    for (int v = 2; v <= nLastVolume; ++v) {
        std::string to = m_finalDir + "/" + VolumeFileName(v);
        if (std::rename((std::string(g_stagingDir) + "/" + VolumeFileName(v)).c_str(), to.c_str()) != 0)
            throw std::runtime_error("cannot create " + to + ": " + ErrnoText());
    }
    if (std::rename(StagedSetupPath().c_str(), m_finalSetup.c_str()) != 0)
        throw std::runtime_error("cannot create " + m_finalSetup + ": " + ErrnoText());
}
