// The staging folder and its removal, also from a signal handler.
#include "output_staging.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>
#include <signal.h>
#include <unistd.h>
#include "archive/volume_literals.h"
#include "file_bytes.h"
#include "volume_layout.h"

namespace {

// These names live inside the staging folder, and RemoveStaged unlinks every one of them.
const char kStagedSetupName[] = "setup.part";
const char kSignedSetupName[] = "signed.part";
// The uninstaller as read, and signed, before it is packed.
const char kUninstallerName[] = "uninst.part";
const char kSignedUninstallerName[] = "uninst-signed.part";
const char kDataArchiveName[] = "data.part";
// What the commit sets aside: the earlier setup program, and its volumes with their own names.
const char kOldSetupName[] = "old-setup.part";
// mkdtemp replaces the six X's in place with a unique suffix.
const char kStagingPattern[] = ".mksetup-XXXXXX";

// What the signal handler removes; written before any file is created in the folder.
char g_stagingDir[4096];
// The highest volume number handed out so far. The value 1 means no volume has been staged, so the
// removal loop starting at 2 does nothing.
volatile sig_atomic_t g_nLastVolume = 1;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: the names are built by hand.
void UnlinkIn(const char* dir, const char* name)
{
    // The buffer has room for any path that fits g_stagingDir, plus a slash and one of the short
    // file names used here.
    char path[sizeof g_stagingDir + 32];
    size_t n = std::strlen(dir);
    std::memcpy(path, dir, n);
    path[n++] = '/';
    std::strcpy(path + n, name);
    unlink(path);
}

void RemoveStaged()
{
    // An empty name means no folder exists yet, or the destructor has already cleaned it up.
    if (!g_stagingDir[0])
        return;
    UnlinkIn(g_stagingDir, kStagedSetupName);
    UnlinkIn(g_stagingDir, kSignedSetupName);
    UnlinkIn(g_stagingDir, kUninstallerName);
    UnlinkIn(g_stagingDir, kSignedUninstallerName);
    UnlinkIn(g_stagingDir, kDataArchiveName);
    // Only volumes 2 .. g_nLastVolume were ever named in the folder, so these are the only ones to
    // remove.
    for (int v = 2; v <= g_nLastVolume; ++v) {
        char name[kVolumeFileNameSize];
        FormatVolumeFileName(v, name);
        UnlinkIn(g_stagingDir, name);
    }
    rmdir(g_stagingDir);
}

// After the cleanup, the default action is restored and the signal raised again, so the process
// ends the way that signal normally ends it.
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
    // A bare file name has an empty parent, so "." places the staging folder in the current
    // directory.
    m_finalDir = final.parent_path().empty() ? std::string(".") : final.parent_path().string();
    std::string pattern = m_finalDir + "/" + kStagingPattern;
    // The pattern plus its terminator must fit in g_stagingDir, or the handler's copy would be cut
    // short.
    if (pattern.size() >= sizeof g_stagingDir)
        throw std::runtime_error("output path too long: " + setupPath);
    // The pattern is copied first so that mkdtemp fills in the global itself, and the handler then
    // sees the real folder name.
    std::strcpy(g_stagingDir, pattern.c_str());
    g_nLastVolume = 1;
    MakeFolderFor(setupPath);
    if (!mkdtemp(g_stagingDir)) {
        std::string cause = ErrnoText();
        // The name is cleared so that neither the destructor nor the handler acts on the unfilled
        // pattern.
        g_stagingDir[0] = 0;
        throw std::runtime_error("cannot create a folder in " + m_finalDir + ": " + cause);
    }
    // Handlers are installed only after the folder exists, so a signal never triggers removal of a
    // folder that does not exist.
    for (int s : kSignals)
        std::signal(s, OnTerminatingSignal);
}

OutputStaging::~OutputStaging()
{
    // Handlers go back to their default first, and the name is cleared last, so no signal after
    // this point touches the folder.
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    RemoveStaged();
    g_stagingDir[0] = 0;
}

std::string OutputStaging::Folder() const
{
    return g_stagingDir;
}

std::string OutputStaging::StagedSetupPath() const
{
    return std::string(g_stagingDir) + "/" + kStagedSetupName;
}

std::string OutputStaging::DataArchivePath() const
{
    return std::string(g_stagingDir) + "/" + kDataArchiveName;
}

// The number is recorded before the file is created, so the handler covers it from the start.
// Calling in ascending order keeps every earlier volume within 2 .. g_nLastVolume; after 2, 3 and
// 4 the handler removes all three.
std::string OutputStaging::StagedVolumePath(int nNumber)
{
    g_nLastVolume = nNumber;
    return std::string(g_stagingDir) + "/" + VolumeFileName(nNumber);
}

std::string OutputStaging::StagedUninstallerPath() const
{
    return std::string(g_stagingDir) + "/" + kUninstallerName;
}

std::string OutputStaging::SignedUninstallerPath() const
{
    return std::string(g_stagingDir) + "/" + kSignedUninstallerName;
}

std::string OutputStaging::StagedSignedPath() const
{
    return std::string(g_stagingDir) + "/" + kSignedSetupName;
}

void OutputStaging::TakeSigned()
{
    // Both paths are in the staging folder, so the rename replaces setup.part with the signed
    // form.
    if (std::rename(StagedSignedPath().c_str(), StagedSetupPath().c_str()) != 0)
        throw std::runtime_error("cannot rename " + StagedSignedPath() + ": " + ErrnoText());
}

namespace {

// Terminating signals held back for the object's life, so that the commit is never cut short
// between its renames; a signal that came meanwhile acts when they are let through again.
class HeldSignals {
public:
    // The three signals are blocked and the previous mask is saved. The destructor restores that
    // mask, and any signal still pending is delivered at that moment.
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int s : kSignals)
            sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &m_previous);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_previous;
};

struct Move {
    std::string from;
    std::string to;
};

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link at the setup path is not a regular
    // file and is left in place. A missing path gives false.
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

}  // namespace

void OutputStaging::Commit(int nLastVolume)
{
    // Order matters: every old volume is set aside first, then the old setup program, then the new
    // volumes go into place, and the setup program goes last. Each successful rename is recorded
    // in done so that it can be undone.
    HeldSignals held;
    const std::string staging = g_stagingDir;
    std::vector<Move> done;
    std::vector<std::string> setAside;
    auto move = [&](const std::string& from, const std::string& to, const std::string& what) {
        if (std::rename(from.c_str(), to.c_str()) != 0)
            throw std::runtime_error("cannot " + what + ": " + ErrnoText());
        done.push_back(Move{from, to});
    };
    try {
        for (int v : VolumesInFolder(m_finalDir)) {
            std::string name = VolumeFileName(v);
            // Old files are set aside inside the staging folder as old-setupN.vol, which keeps
            // each step a rename within the same folder tree.
            setAside.push_back(staging + "/old-" + name);
            move(m_finalDir + "/" + name, setAside.back(), "move " + m_finalDir + "/" + name + " aside");
        }
        if (IsRegularFile(m_finalSetup)) {
            setAside.push_back(staging + "/" + kOldSetupName);
            move(m_finalSetup, setAside.back(), "move " + m_finalSetup + " aside");
        }
        // nLastVolume 1 means a single-file build, so no volume is moved.
        for (int v = 2; v <= nLastVolume; ++v) {
            std::string to = m_finalDir + "/" + VolumeFileName(v);
            move(staging + "/" + VolumeFileName(v), to, "create " + to);
        }
        move(StagedSetupPath(), m_finalSetup, "create " + m_finalSetup);
    } catch (const std::runtime_error& e) {
        std::string restored;
        // Moves are undone newest first, so new files return to staging before the old ones regain
        // their names. A failed reversal is appended to the message rather than stopping the rest.
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            if (std::rename(it->to.c_str(), it->from.c_str()) != 0)
                restored += "; " + it->to + " could not be moved back to " + it->from + ": " + ErrnoText();
        throw std::runtime_error(std::string(e.what()) + (restored.empty() ? "; the earlier files are unchanged"
                                                                           : restored));
    }
    // Set-aside files are deleted only once every rename has succeeded. A failed remove is
    // ignored, and the destructor removes the staging folder.
    for (const std::string& path : setAside)
        std::remove(path.c_str());
}
