// The setup program's texts in the languages it may speak besides English, as the builder packs
// them (made from lang/*.ini at build time by scripts/language-packs.py).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LanguageTexts {
    const char* tag;   // "de", "pt-BR", ...
    const char* text;  // the section's lines: "id=text" and "dialog.control=text", CR LF after each
};

extern const LanguageTexts kLanguageTexts[];
extern const size_t kLanguageTextsCount;

// Every language tag the builder carries, in its order.
std::vector<std::string> KnownLanguages();
// The language pack of the named languages (framework/translation.h describes its text), in the
// order given; empty for none. Each tag must be one of KnownLanguages().
std::string LanguagePackText(const std::vector<std::string>& tags);
