// The per-filter day collection.
#include "HistoryCache.h"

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
    const int64_t day = m_dayKeys.GetDayStart(time);
    auto found = m_days.find(day);
    HistoryItem* item = found != m_days.end() ? &found->second : Insert(day);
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
}

int CHistoryCache::GetCount()
{
    CTarnLocker::Guard hold(m_lock);
    return static_cast<int>(m_order.size());
}
