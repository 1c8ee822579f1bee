// CInstalledSizes: the sizes of the files an install run wrote, kept in a few bytes per file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each path is counted once, with its last size. A path is kept as a 64-bit hash of its
// comparable form (the caller's key, lowered): of a run's n paths two share a hash with a chance
// of about n * n / 2^65 (below 10^-9 at a million files), and would then count as one.
class CInstalledSizes {
public:
    void Clear();
    void Set(const std::string& strKey, uint64_t nSize);
    bool Has(const std::string& strKey) const;
    // How many paths there are.
    size_t Count() const { return m_nCount; }
    // The sizes added up.
    uint64_t Total() const;

private:
    // An open-addressing table at most three quarters full, probed linearly; a hash of 0 marks an empty
    // slot (a key that hashes to 0 is kept as 1).
    struct Slot {
        uint64_t nHash;
        uint64_t nSize;
    };
    static uint64_t HashOf(const std::string& strKey);
    const Slot* Find(uint64_t nHash) const;

    std::vector<Slot> m_slots;
    size_t m_nCount = 0;
};
