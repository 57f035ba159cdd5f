// A locked map keyed by IPv4 address that also remembers the order of arrival: each filter's
// captured hosts, and the base of the host-name cache.
#pragma once

#include "TarnLocker.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

template <typename Value> class CHostCacheImpl
{
public:
    CHostCacheImpl() = default;
    CHostCacheImpl(const CHostCacheImpl&) = delete;
    CHostCacheImpl& operator=(const CHostCacheImpl&) = delete;

    // The address's value, inserted default when new, and the address appended at the next
    // position, also when it was present: callers add an address only when Find failed (counting)
    // or when the database holds it once (loading). The value stays where it is until RemoveAll.
    Value* Add(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        Value* value = &m_values[address];
        m_order.push_back(address);
        return value;
    }

    // The address's value, or a new one added at the end of the order: the counting path.
    Value* FindOrAdd(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        Value* value = Find(address);
        return value ? value : Add(address);
    }

    Value* Find(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        const auto found = m_values.find(address);
        return found == m_values.end() ? nullptr : &found->second;
    }

    // The value of the address at a position of the arrival order, or null.
    Value* GetAt(int position)
    {
        CTarnLocker::Guard hold(m_lock);
        if (position < 0 || position >= GetCount())
            return nullptr;
        return Find(m_order[position]);
    }

    void RemoveAll()
    {
        CTarnLocker::Guard hold(m_lock);
        m_values.clear();
        m_order.clear();
    }

    int GetCount()
    {
        CTarnLocker::Guard hold(m_lock);
        return static_cast<int>(m_order.size());
    }

    // Held by callers that walk the positions while the worker may add.
    CTarnLocker& GetLock() { return m_lock; }

private:
    CTarnLocker m_lock;
    std::unordered_map<uint32_t, Value> m_values; // node-based: values never move
    std::vector<uint32_t> m_order;                // position -> address
};
