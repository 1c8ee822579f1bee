// The files of a folder tree, in an order that does not depend on the file system.
#pragma once

#include <string>
#include <vector>

// Paths of the regular files under dir, relative to it with '/' separators, sorted bytewise.
// Symbolic links to files count as files; linked folders are not entered. Throws InputError
// naming the folder when it cannot be listed.
std::vector<std::string> ListTreeFiles(const std::string& dir);
