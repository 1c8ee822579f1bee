// The language pack a build carries.
#include "language_texts.h"

#include <cstring>
#include <stdexcept>

std::vector<std::string> KnownLanguages()
{
    std::vector<std::string> tags;
    for (size_t i = 0; i < kLanguageTextsCount; ++i)
        tags.push_back(kLanguageTexts[i].tag);
    return tags;
}

std::string LanguagePackText(const std::vector<std::string>& tags)
{
    std::string text;
    for (const std::string& tag : tags) {
        // The tag is looked up with a linear search of kLanguageTexts. An unknown tag is a
        // logic_error, because the header requires callers to pass only tags from
        // KnownLanguages().
        size_t i = 0;
        while (i < kLanguageTextsCount && tag != kLanguageTexts[i].tag)
            ++i;
        if (i == kLanguageTextsCount)
            throw std::logic_error("no texts for the language " + tag);
        // The text of each entry already ends in CR LF, so sections follow one another directly. A
        // repeated tag yields its section twice.
        text += "[" + tag + "]\r\n" + kLanguageTexts[i].text;
    }
    return text;
}
