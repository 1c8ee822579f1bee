// The files of a folder tree, in an order that does not depend on the file system.
#pragma once

#include <string>
#include <vector>

// Paths of the regular files under dir, relative to it with '/' separators, sorted bytewise.
// Symbolic links are followed, to files and to folders, under the link's own name. A link whose
// target lies outside the tree (once every link on the way is resolved) is refused unless
// bFollowOutside: it could carry private files into a published setup program. A dangling link,
// a link to a folder that holds it (a loop) and anything that is neither file nor folder are
// refused too. Throws InputError naming the path and the cause.
std::vector<std::string> ListTreeFiles(const std::string& dir, bool bFollowOutside = false);
