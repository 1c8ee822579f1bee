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

// Orders the files (relative paths with '/', as ListTreeFiles gives them) by extension (ASCII
// letters compared without case), then by folder and name, both in byte order: files of one kind
// stand together in a solid block, which compresses them better (20,000 small files of two kinds
// in 800 folders: 36.5 MiB against 37.3 in name order, 36.9 grouped within each folder only).
void GroupByExtension(std::vector<std::string>& files);
