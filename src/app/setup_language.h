// The language of the setup program's texts.
#pragma once

#include "framework/cstring.h"

// Chooses the language the setup program strArchive speaks: strRequested (/LANG=) when given,
// else the user's UI language, each as the program's language pack serves it (de-AT by de),
// else English. Names the program in that language and mirrors its windows for a language
// written right to left.
void ChooseSetupLanguage(const CString& strArchive, const CString& strRequested);
