// CMapStringToString: text keys to text values, keys compared exactly (case-sensitive).
#pragma once

#include <unordered_map>
#include "cstring.h"

class CMapStringToString {
public:
    // The block size is an allocation hint of the framework; a hash map needs none.
    explicit CMapStringToString(int /*nBlockSize*/ = 10) {}

    CString& operator[](const CString& key) { return m_map[key.str()]; }
    void SetAt(const CString& key, const CString& value) { m_map[key.str()] = value; }
    // True and the value in rValue when key is present.
    BOOL Lookup(const CString& key, CString& rValue) const
    {
        auto it = m_map.find(key.str());
        if (it == m_map.end())
            return FALSE;
        rValue = it->second;
        return TRUE;
    }
    BOOL RemoveKey(const CString& key) { return m_map.erase(key.str()) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }
    int GetCount() const { return static_cast<int>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }

private:
    std::unordered_map<std::string, CString> m_map;
};
