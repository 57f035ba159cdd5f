// The per-filter day collection.
#include "HistoryCache.h"

// m_ownLock is declared before m_lock, so it is built first and m_lock can bind to it; reordering
// those members would bind the reference to an object not yet made.
CHistoryCache::CHistoryCache() : m_ownLock(std::make_unique<CTarnLocker>()), m_lock(*m_ownLock)
{
}

CHistoryCache::CHistoryCache(CTarnLocker& ownerLock) : m_lock(ownerLock)
{
}

// Called under the caller's hold. operator[] makes a zeroed record only for a missing day, but the
// day is appended to the order either way; the pointer stays valid until RemoveAll, since map
// nodes never move.
HistoryItem* CHistoryCache::Insert(int64_t day)
{
    HistoryItem* item = &m_days[day];
    item->SetDay(day);
    m_order.push_back(day);
    return item;
}

void CHistoryCache::AddTraffic(double received, double sent, int64_t time)
{
    CTarnLocker::Guard hold(m_lock);
    AddTrafficHeld(received, sent, time);
}

void CHistoryCache::AddTrafficHeld(double received, double sent, int64_t time)
{
    const int64_t day = m_dayKeys.GetDayStart(time);
    HistoryItem* item = m_pLastDay;
    // Most packets fall on the cached day and skip the hash lookup; a new day, such as the first
    // packet after midnight, goes to find or Insert.
    if (!item || item->GetDay() != day)
    {
        const auto found = m_days.find(day);
        item = found != m_days.end() ? &found->second : Insert(day);
        m_pLastDay = item;
    }
    item->SetReceived(item->GetReceived() + received);
    item->SetSent(item->GetSent() + sent);
    item->SetModified(true);
}

HistoryItem* CHistoryCache::AddDay(int64_t day)
{
    CTarnLocker::Guard hold(m_lock);
    return Insert(day);
}

HistoryItem* CHistoryCache::Find(int64_t day)
{
    CTarnLocker::Guard hold(m_lock);
    const auto found = m_days.find(day);
    return found == m_days.end() ? nullptr : &found->second;
}

HistoryItem* CHistoryCache::GetAt(int position)
{
    CTarnLocker::Guard hold(m_lock);
    if (position < 0 || position >= static_cast<int>(m_order.size()))
        return nullptr;
    return Find(m_order[position]);
}

void CHistoryCache::RemoveAll()
{
    CTarnLocker::Guard hold(m_lock);
    m_days.clear();
    m_order.clear();
    // The cached day pointed into the map just emptied.
    m_pLastDay = nullptr;
    ++m_clears;
}

int CHistoryCache::GetCount()
{
    CTarnLocker::Guard hold(m_lock);
    return static_cast<int>(m_order.size());
}
