// The strings' hash, and the open-addressed table of CStringSet.
#include "string_set.h"

uint32_t StringHash(std::string_view text)
{
    uint32_t nHash = 2166136261u;
    for (unsigned char ch : text)
        nHash = (nHash ^ ch) * 16777619u;
    return nHash;
}

size_t CStringSet::FindSlot(const std::string& strKey) const
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t nSlot = StringHash(strKey) & nMask;; nSlot = (nSlot + 1) & nMask) {
        const uint32_t nEntry = m_slots[nSlot];
        if (nEntry == 0 || m_keys[nEntry - 1] == strKey)
            return nSlot;
    }
}

int CStringSet::Place(std::string strKey, bool* pbAdded)
{
    // Twice as many slots as keys at least: a search ends after a few probes.
    if (2 * (m_keys.size() + 1) > m_slots.size()) {
        m_slots.assign(m_slots.empty() ? 16 : 2 * m_slots.size(), 0);
        for (size_t i = 0; i < m_keys.size(); ++i)
            m_slots[FindSlot(m_keys[i])] = static_cast<uint32_t>(i + 1);
    }
    const size_t nSlot = FindSlot(strKey);
    *pbAdded = m_slots[nSlot] == 0;
    if (*pbAdded) {
        m_keys.push_back(std::move(strKey));
        m_slots[nSlot] = static_cast<uint32_t>(m_keys.size());
    }
    return static_cast<int>(m_slots[nSlot]) - 1;
}

int CStringSet::IndexOf(const std::string& strKey) const
{
    return m_slots.empty() ? -1 : static_cast<int>(m_slots[FindSlot(strKey)]) - 1;
}

void CStringSet::Clear()
{
    m_keys.clear();
    m_slots.clear();
}
