// Fresh names for the programs' temporary files and folders, which nobody can guess ahead.
#pragma once

#include "cstring.h"

// The mark of every work folder and temporary file the programs make (work_folder.h,
// replace_file.h): a name that starts with it is one of ours.
constexpr const char kWorkFolderPrefix[] = "onesetup-";

// kWorkFolderPrefix, then 24 hex digits from the system's random number generator.
CString NewWorkFolderName();
