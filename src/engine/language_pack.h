// The language pack a setup program carries: the texts of the languages its project names.
#pragma once

#include <string>
#include "framework/cstring.h"

// The pack in the setup program strArchive (framework/translation.h reads it): the entry that
// LanguagePack= in the script's [Setup] names. Empty when the file carries none (built before
// packs, or for English alone) or cannot be read; the program then speaks English.
std::string ReadLanguagePack(const CString& strArchive);
