// A locked map keyed by IPv4 address that also remembers the order of arrival: each filter's
// captured hosts, and the base of the host-name cache.
#pragma once

#include "TarnLocker.h"

#include <cstdint>
#include <deque>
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
        Value* value = Lookup(address);
        if (!value)
            value = Insert(address);
        m_order.push_back(address);
        return value;
    }

    // The address's value, or a new one added at the end of the order: the counting path.
    Value* FindOrAdd(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        if (Value* value = Lookup(address))
            return value;
        m_order.push_back(address);
        return Insert(address);
    }

    Value* Find(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        return Lookup(address);
    }

    // The value of the address at a position of the arrival order, or null.
    Value* GetAt(int position)
    {
        CTarnLocker::Guard hold(m_lock);
        if (position < 0 || position >= static_cast<int>(m_order.size()))
            return nullptr;
        return Lookup(m_order[position]);
    }

    void RemoveAll()
    {
        CTarnLocker::Guard hold(m_lock);
        m_slots.clear();
        m_slotBits = 0;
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
    // The index is an open-addressing table of (address, value) slots, at most half full: the
    // packet worker looks a host up for every packet a filter counts, and one slot read beats
    // the bucket-and-node walk of a node-based map.
    struct Slot
    {
        uint32_t address;
        Value* value; // null: the slot is free
    };

    size_t SlotOf(uint32_t address) const
    {
        // Fibonacci hashing: the top bits of the product depend on every bit of the address.
        // (Its low bits would depend only on the address's low bits, its first octets.)
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - m_slotBits));
    }

    Value* Lookup(uint32_t address) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = SlotOf(address);; i = (i + 1) & (m_slots.size() - 1))
        {
            if (!m_slots[i].value)
                return nullptr;
            if (m_slots[i].address == address)
                return m_slots[i].value;
        }
    }

    Value* Insert(uint32_t address)
    {
        if (2 * (m_values.size() + 1) > m_slots.size())
            Grow();
        Value* value = &m_values.emplace_back();
        size_t i = SlotOf(address);
        while (m_slots[i].value)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{address, value};
        return value;
    }

    void Grow()
    {
        m_slotBits = m_slots.empty() ? 4 : m_slotBits + 1;
        std::vector<Slot> old(size_t{1} << m_slotBits, Slot{0, nullptr});
        old.swap(m_slots);
        for (const Slot& slot : old)
        {
            if (!slot.value)
                continue;
            size_t i = SlotOf(slot.address);
            while (m_slots[i].value)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }

    CTarnLocker m_lock;
    std::vector<Slot> m_slots; // 2^m_slotBits of them
    int m_slotBits = 0;
    std::deque<Value> m_values;    // appended only, so a value never moves
    std::vector<uint32_t> m_order; // position -> address
};
