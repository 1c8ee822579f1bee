// CStringSet: a set of strings (comparable paths, keys) that answers "seen before?" over many names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FNV-1a of the bytes: a few instructions a byte, and spread enough for paths that share long
// beginnings. Stable: names made from it (a journal's) stay the same from version to version.
uint32_t StringHash(std::string_view text);

// Each string has an index, the order in which it was added: a caller keeps what belongs to a string
// in a vector of its own at that index. An open-addressed table of those indexes finds a string,
// which costs far less code than a node-based hash table.
class CStringSet {
public:
    // Adds strKey unless it is there; true when it was not.
    bool Add(std::string strKey)
    {
        bool bAdded;
        Place(std::move(strKey), &bAdded);
        return bAdded;
    }
    // The index of strKey, added first when it is not there (*pbAdded tells which).
    int Place(std::string strKey, bool* pbAdded);
    // The index of strKey, or -1.
    int IndexOf(const std::string& strKey) const;
    bool Contains(const std::string& strKey) const { return IndexOf(strKey) >= 0; }
    bool IsEmpty() const { return m_keys.empty(); }
    // The strings in the order they were added.
    const std::vector<std::string>& Keys() const { return m_keys; }
    void Clear();

private:
    // The slot that holds strKey, or the empty one where it would go.
    size_t FindSlot(const std::string& strKey) const;

    std::vector<std::string> m_keys;
    // 1 + the index of a key, or 0 for an empty slot; a power of two long, kept less than half full.
    std::vector<uint32_t> m_slots;
};
