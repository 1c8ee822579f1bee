// The names of the files and folders that match a pattern, as the system's find functions list them.
#pragma once

#include <string>
#include <vector>

// Sorted names (without folder) matching pattern, such as "C:\\windows\\setup*.log"; empty
// when nothing matches.
std::vector<std::string> NamesMatching(const std::string& pattern);
