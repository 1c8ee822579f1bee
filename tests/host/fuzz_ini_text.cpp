// libFuzzer target: arbitrary bytes through the INI parser and its lookups.
#include <string>
#include "script/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IniText ini(std::string(reinterpret_cast<const char*>(data), size));
    for (const IniText::Section& s : ini.Sections()) {
        for (const IniText::Key& k : s.keys) {
            ini.GetString(s.name, k.name, "\"default\" ", 4);
            ini.GetString(s.name, k.name, "", 512);
            ini.GetInt(s.name, k.name, -1);
        }
        ini.KeyNames(s.name);
    }
    ini.SectionNames();
    return 0;
}
