// Output files are written under temporary names in a staging folder beside the setup program
// and moved into place only when all of them are complete: a failure or an interruption
// (Ctrl-C, SIGTERM) leaves no partial output behind.
#pragma once

#include <string>

class OutputStaging {
public:
    // Creates the staging folder beside setupPath; std::runtime_error naming it on failure.
    explicit OutputStaging(const std::string& setupPath);
    // Removes the staging folder and whatever is still in it.
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    std::string StagedSetupPath() const;
    std::string DataArchivePath() const;
    // Staged path of volume number nNumber (2, 3, ...); call in ascending order.
    std::string StagedVolumePath(int nNumber);
    // Moves volumes 2 .. nLastVolume and then the setup program into place.
    void Commit(int nLastVolume);

private:
    std::string m_finalDir;
    std::string m_finalSetup;
};
