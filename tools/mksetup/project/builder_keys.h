// Keys that only project files carry: the builder reads them and leaves them out of the setup script.
#pragma once

#include <cstdint>
#include "builder_limits.h"

// In [Setup].
constexpr const char kKeyIntro[] = "Intro";              // one line; the two characters \n break it
constexpr const char kKeyIntroFile[] = "IntroFile";      // a text file whose lines become the intro
constexpr const char kKeyUninstaller[] = "Uninstaller";  // the uninstall program to carry
constexpr const char kKeyVolumeSize[] = "VolumeSize";    // largest size of each output file
constexpr const char kKeyCompression[] = "Compression";  // zlib level 0-9, 0 = stored
constexpr const char kKeyLanguages[] = "Languages";      // the languages the setup program speaks
constexpr const char kKeyCompressor[] = "Compressor";    // deflate (one stream per file) or lzma (solid blocks)
constexpr const char kKeySolidBlockSize[] = "SolidBlockSize";  // content of each LZMA block, at most
constexpr const char kKeySolidDictionarySize[] = "SolidDictionarySize";  // the LZMA blocks' dictionary

constexpr const char kCompressorDeflate[] = "deflate";
constexpr const char kCompressorLzma[] = "lzma";

// In file entries.
constexpr const char kKeySource[] = "Source";        // one file
constexpr const char kKeySourceDir[] = "SourceDir";  // a folder tree, one file entry per file
constexpr const char kKeyCompress[] = "Compress";    // 0 stores the entry's files

// The two characters that the setup program turns into a line break in the intro.
constexpr const char kIntroLineBreak[] = "\\n";

constexpr int kDefaultCompressionLevel = 9;
// Folder codes of the setup program run from 0 to 7.
constexpr int kFirstFolderCode = 0;  // 0: no base folder, the sub-path is the whole folder
constexpr int kLastFolderCode = 7;
