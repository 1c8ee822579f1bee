// The value a built script entry gives a key, for the tests of the builder's project reading.
#pragma once

#include <string>
#include "project/project.h"

// The entry's value of key, "<none>" when it has no such key.
inline std::string EntryValue(const ScriptEntry& e, const std::string& key)
{
    std::string found = "<none>";
    e.ForEachKey([&](const std::string& k, const std::string& value) {
        if (k == key && found == "<none>")
            found = value;
    });
    return found;
}
