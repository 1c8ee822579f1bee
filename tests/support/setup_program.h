// Setup programs written for the tests: program bytes, the four entries, the trailer, volumes.
#pragma once

#include <string>
#include <vector>
#include "support/scratch_folder.h"

// The texts a script's CRC= and SHA256= keys hold for content.
std::string CrcText(const std::string& content);
std::string DigestText(const std::string& content);

// The bytes of one stored archive entry, as the data archive holds its files.
std::string StoredEntry(const std::string& content);

// Writes setup.exe into the folder: program bytes, the script (compressed), the intro, the
// uninstaller and the data archive's first part (stored), then the trailer. Each further part
// becomes a volume setup2.vol, setup3.vol, ... beside it. Returns the setup program's path.
// The uninstaller is a few bytes of text unless a real program's bytes are given.
std::string WriteSetupProgram(const ScratchFolder& folder, const std::string& script, const std::string& intro,
                              const std::vector<std::string>& dataParts = {"data"},
                              const std::string& uninstaller = "uninstaller");
