// A locked map keyed by IPv4 address that also remembers the order of arrival: each filter's
// captured hosts, and the base of the host-name cache.
#pragma once

#include "TarnLocker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <typename Value> class CHostCacheImpl
{
public:
    // Guarded by a lock of its own.
    CHostCacheImpl() : m_ownLock(std::make_unique<CTarnLocker>()), m_lock(*m_ownLock) {}
    // Guarded by its owner's lock (a filter's), which every user of the owner holds anyway: the
    // packet worker then takes one lock per filter, not one more for the hosts.
    explicit CHostCacheImpl(CTarnLocker& ownerLock) : m_lock(ownerLock) {}

    CHostCacheImpl(const CHostCacheImpl&) = delete;
    CHostCacheImpl& operator=(const CHostCacheImpl&) = delete;

    // The address's value, inserted default when new, and the address appended at the next
    // position, also when it was present: callers add an address only when Find failed or when
    // the database holds it once (loading). The value stays where it is until RemoveAll.
    Value* Add(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        uint32_t index = Lookup(address);
        if (index == kNone)
            index = Insert(address);
        m_order.push_back(index);
        return At(index);
    }

    // The address's value, or a new one added at the end of the order.
    Value* FindOrAdd(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        return FindOrAddHeld(address);
    }

    Value* Find(uint32_t address)
    {
        CTarnLocker::Guard hold(m_lock);
        const uint32_t index = Lookup(address);
        return index == kNone ? nullptr : At(index);
    }

    // The value at a position of the arrival order, or null.
    Value* GetAt(int position)
    {
        CTarnLocker::Guard hold(m_lock);
        if (position < 0 || position >= static_cast<int>(m_order.size()))
            return nullptr;
        return At(m_order[position]);
    }

    void RemoveAll()
    {
        CTarnLocker::Guard hold(m_lock);
        m_slots.clear();
        m_slotBits = 0;
        m_chunks.clear();
        m_count = 0;
        m_order.clear();
        ++m_clears;
    }

    // How many times RemoveAll emptied it: a value found after another clear is a new one, even
    // where an old one was. Under GetLock().
    uint32_t GetClearCountHeld() const { return m_clears; }

    int GetCount()
    {
        CTarnLocker::Guard hold(m_lock);
        return static_cast<int>(m_order.size());
    }

    // Held by callers that walk the positions while the worker may add.
    CTarnLocker& GetLock() { return m_lock; }

    // For a caller that holds GetLock() already: the counting path.
    Value* FindOrAddHeld(uint32_t address)
    {
        uint32_t index = Lookup(address);
        if (index == kNone)
        {
            index = Insert(address);
            m_order.push_back(index);
        }
        return At(index);
    }

    // Starts loading the index entry of address into the cache, so that a later lookup of a
    // batch of addresses waits for memory once rather than once per address. Only a hint.
    void PrefetchHeld(uint32_t address) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[SlotOf(address)]);
    }

private:
    // The index is an open-addressing table of (address, value number) slots, compact so that
    // much of it stays in the processor's caches: the packet worker looks a host up for every
    // packet a filter counts. Values live in chunks that never move, numbered in order of
    // insertion.
    struct Slot
    {
        uint32_t address;
        uint32_t number; // value index + 1; 0: the slot is free
    };

    static constexpr uint32_t kNone = ~uint32_t{0};
    static constexpr int kChunkBits = 8;
    static constexpr uint32_t kChunkSize = uint32_t{1} << kChunkBits;

    size_t SlotOf(uint32_t address) const
    {
        // Fibonacci hashing: the top bits of the product depend on every bit of the address.
        // (Its low bits would depend only on the address's low bits, its first octets.)
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - m_slotBits));
    }

    size_t Mask() const { return m_slots.size() - 1; }

    Value* At(uint32_t index) const
    {
        return &m_chunks[index >> kChunkBits][index & (kChunkSize - 1)];
    }

    uint32_t Lookup(uint32_t address) const
    {
        if (m_slots.empty())
            return kNone;
        for (size_t i = SlotOf(address);; i = (i + 1) & Mask())
        {
            const Slot& slot = m_slots[i];
            if (slot.number == 0)
                return kNone;
            if (slot.address == address)
                return slot.number - 1;
        }
    }

    uint32_t Insert(uint32_t address)
    {
        // At most 7 in 10 slots in use keeps probe runs short.
        if (10 * (uint64_t{m_count} + 1) > 7 * uint64_t{m_slots.size()})
            Grow();
        if (m_count % kChunkSize == 0)
            m_chunks.push_back(std::make_unique<Value[]>(kChunkSize));
        const uint32_t index = m_count++;
        Place(Slot{address, index + 1});
        return index;
    }

    void Place(const Slot& slot)
    {
        size_t i = SlotOf(slot.address);
        while (m_slots[i].number != 0)
            i = (i + 1) & Mask();
        m_slots[i] = slot;
    }

    void Grow()
    {
        m_slotBits = m_slots.empty() ? 4 : m_slotBits + 1;
        std::vector<Slot> old(size_t{1} << m_slotBits, Slot{0, 0});
        old.swap(m_slots);
        for (const Slot& slot : old)
        {
            if (slot.number != 0)
                Place(slot);
        }
    }

    std::unique_ptr<CTarnLocker> m_ownLock; // only without an owner's lock
    CTarnLocker& m_lock;
    std::vector<Slot> m_slots; // 2^m_slotBits of them
    int m_slotBits = 0;
    std::vector<std::unique_ptr<Value[]>> m_chunks; // value i is m_chunks[i / 256][i % 256]
    uint32_t m_count = 0;                           // values in use
    std::vector<uint32_t> m_order;                  // position -> value index
    uint32_t m_clears = 0;
};
