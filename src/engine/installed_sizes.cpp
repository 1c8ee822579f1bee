// CInstalledSizes: an open-addressing table of path hashes and sizes.
#include "installed_sizes.h"

uint64_t CInstalledSizes::HashOf(const std::string& strKey)
{
    // FNV-1a.
    uint64_t nHash = 14695981039346656037ull;
    for (char c : strKey)
        nHash = (nHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return nHash == 0 ? 1 : nHash;
}

void CInstalledSizes::Clear()
{
    m_slots = std::vector<Slot>();
    m_nCount = 0;
}

const CInstalledSizes::Slot* CInstalledSizes::Find(uint64_t nHash) const
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = static_cast<size_t>(nHash) & nMask;; i = (i + 1) & nMask)
        if (m_slots[i].nHash == nHash || m_slots[i].nHash == 0)
            return &m_slots[i];
}

void CInstalledSizes::Set(const std::string& strKey, uint64_t nSize)
{
    if ((m_nCount + 1) * 4 > m_slots.size() * 3) {
        // Doubling keeps the cost per path constant. Up to three quarters full: a probe compares
        // hashes only, and a run of many files keeps half the table it would at half full.
        std::vector<Slot> old(m_slots.empty() ? 16 : m_slots.size() * 2, Slot{0, 0});
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.nHash != 0)
                *const_cast<Slot*>(Find(slot.nHash)) = slot;
    }
    const uint64_t nHash = HashOf(strKey);
    Slot& slot = *const_cast<Slot*>(Find(nHash));
    if (slot.nHash == 0)
        ++m_nCount;
    slot = Slot{nHash, nSize};
}

bool CInstalledSizes::Has(const std::string& strKey) const
{
    return !m_slots.empty() && Find(HashOf(strKey))->nHash != 0;
}

uint64_t CInstalledSizes::Total() const
{
    uint64_t nTotal = 0;
    for (const Slot& slot : m_slots)
        nTotal += slot.nSize;
    return nTotal;
}
