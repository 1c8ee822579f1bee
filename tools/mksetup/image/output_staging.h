// Output files are written under temporary names in a staging folder beside the setup program
// and moved into place only when all of them are complete: a failure or an interruption
// (Ctrl-C, SIGTERM) leaves no partial output behind, and the commit replaces the earlier
// build's files all together or not at all.
#pragma once

#include <string>
#include <vector>

class OutputStaging {
public:
    // Creates the staging folder beside setupPath; std::runtime_error naming it on failure.
    explicit OutputStaging(const std::string& setupPath);
    // Removes the staging folder and whatever is still in it.
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // The staging folder itself, for temporary files that are never named in it for long.
    std::string Folder() const;
    std::string StagedSetupPath() const;
    std::string DataArchivePath() const;
    // Where the uninstaller is written to be signed, and where its signed form is written.
    std::string StagedUninstallerPath() const;
    std::string SignedUninstallerPath() const;
    // Where the signed setup program is written; TakeSigned makes it the staged setup program.
    std::string StagedSignedPath() const;
    void TakeSigned();
    // Staged path of volume number nNumber (2, 3, ...); call in ascending order.
    std::string StagedVolumePath(int nNumber);
    // Replaces the output: the setup program and every setupN.vol beside it (N >= 2) are set
    // aside, volumes 2 .. nLastVolume and the setup program are moved into place, and what was
    // set aside is removed. When a step fails, everything moved so far is moved back and
    // std::runtime_error names the file and the cause. Terminating signals wait until it ends.
    void Commit(int nLastVolume);

private:
    std::string m_finalDir;
    std::string m_finalSetup;
};
