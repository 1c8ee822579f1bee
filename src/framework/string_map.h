// CMapStringToString: text keys to text values, keys compared exactly (case-sensitive).
#pragma once

#include <unordered_map>
#include "cstring.h"

class CMapStringToString {
public:
    CString& operator[](const CString& key) { return m_map[key.str()]; }
    // True and the value in rValue when key is present.
    BOOL Lookup(const CString& key, CString& rValue) const
    {
        auto it = m_map.find(key.str());
        if (it == m_map.end())
            return FALSE;
        rValue = it->second;
        return TRUE;
    }
    void RemoveAll() { m_map.clear(); }
    int GetCount() const { return static_cast<int>(m_map.size()); }

private:
    std::unordered_map<std::string, CString> m_map;
};
