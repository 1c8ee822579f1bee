// The value a built script entry gives a key, for the tests of the builder's project reading.
#pragma once

#include <string>
#include "project.h"

// The entry's value of key, "<none>" when it has no such key.
inline std::string EntryValue(const ScriptEntry& e, const std::string& key)
{
    for (const ScriptKey& k : e.keys)
        if (k.key == key)
            return k.value;
    return "<none>";
}
