// What a setup program would install, extracted natively with the setup program's own entry
// reader: the data archive rebuilt from the program and its volumes, then every file entry (in
// turn, through one extractor, as a run reads them: the files of solid blocks too).
#pragma once

#include <map>
#include <string>
#include "support/scratch_folder.h"

// Map of "Path\File" (as the script gives them, folder code left out) to content. Fails the
// current test (and returns what it has) when the setup program or a volume is unusable. The
// pieces are extracted into work.
std::map<std::string, std::string> ExtractInstalledFiles(const std::string& setupPath, const ScratchFolder& work);

// Map of relative path (with backslashes, under prefix) to content for every file under dir.
std::map<std::string, std::string> ReadTree(const std::string& dir, const std::string& prefix);
