// A filter's days ("History"), keyed by day, in the order the days first appeared.
#pragma once

#include "DayStart.h"
#include "HistoryItem.h"
#include "TarnLocker.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CHistoryCache
{
public:
    // Guarded by a lock of its own.
    CHistoryCache();
    // Guarded by its owner's lock (a filter's), which every user of the owner holds anyway.
    explicit CHistoryCache(CTarnLocker& ownerLock);

    CHistoryCache(const CHistoryCache&) = delete;
    CHistoryCache& operator=(const CHistoryCache&) = delete;

    // Adds bytes to the record of the local day of time (seconds since 1970), created at the end
    // of the order when new, and marks it modified.
    void AddTraffic(double received, double sent, int64_t time);
    // The same for a caller that holds GetLock() already: the counting path.
    void AddTrafficHeld(double received, double sent, int64_t time);

    // The loader's entry: the day's record, created when missing, appended at the next position
    // (also when it was present: the loader adds each day once).
    HistoryItem* AddDay(int64_t day);

    HistoryItem* Find(int64_t day);
    HistoryItem* GetAt(int position); // null outside 0..count-1
    void RemoveAll();
    int GetCount();
    // How many times RemoveAll emptied it: a record found after another clear is a new one, even
    // where an old one was. Under GetLock().
    uint32_t GetClearCountHeld() const { return m_clears; }

    CTarnLocker& GetLock() { return m_lock; }

private:
    HistoryItem* Insert(int64_t day);

    std::unique_ptr<CTarnLocker> m_ownLock; // only without an owner's lock
    CTarnLocker& m_lock;
    CDayKeyCache m_dayKeys;
    std::unordered_map<int64_t, HistoryItem> m_days; // node-based: records never move
    std::vector<int64_t> m_order;                    // position -> day
    uint32_t m_clears = 0;
    // The day counted last, which the next packet almost always counts into as well.
    HistoryItem* m_pLastDay = nullptr;
};
