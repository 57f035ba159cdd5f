// Copying what a save writes, and marking it written.
#include "FilterSnapshot.h"

#include "DottedAddress.h"
#include "MacAddress.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace
{
// How many host records are copied or marked per hold of the filter's lock: the packet worker
// counts under that lock, and a stretch of this size takes well under a millisecond.
constexpr int kHostsPerHold = 512;

// A critical section is not handed to a thread that waits for it when it is released: the
// thread that releases it and takes it again at once keeps it, stretch after stretch, while the
// packet worker, woken a moment too late each time, waits for the whole walk (milliseconds at
// 20 000 hosts). Between two stretches the walk gives a waiter the time to wake and take it.
void LetWaitersIn()
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(50))
        YieldProcessor();
}

// The HOST column: the address of a "Custom IP" filter, the MAC text of a "Custom MAC" filter,
// "0.0.0.0" for this computer.
std::string HostText(const CFilter& filter)
{
    switch (filter.GetHostType())
    {
    case Filter::kCustomIp:
        return DottedAddress(filter.GetIp());
    case Filter::kCustomMac:
        return MacAddress::ToString(filter.GetMac());
    default:
        return "0.0.0.0";
    }
}
} // namespace

CFilterSnapshot CFilterSnapshot::Take(CFilter& filter, unsigned parts)
{
    CFilterSnapshot snapshot;
    bool storeHosts = false;
    int hostCount = 0;
    {
        CTarnLocker::Guard hold(filter.GetLock());
        snapshot.row.id = filter.GetId(); // days and hosts are written under it too
        storeHosts = filter.GetStoreHosts();
        hostCount = filter.GetHostCount();
    }
    if ((parts & kHosts) && storeHosts)
        snapshot.CopyHosts(filter, hostCount);
    // The totals and the days after the hosts: a packet counts into its host, the filter and the
    // day under one hold of the lock, so what the file gets never has hosts adding up to more
    // than their filter's totals.
    CTarnLocker::Guard hold(filter.GetLock());
    if (parts & kRow)
    {
        Row& row = snapshot.row;
        row.name = filter.GetName();
        row.received = filter.GetReceived();
        row.sent = filter.GetSent();
        row.host = HostText(filter);
        row.storeHosts = filter.GetStoreHosts() ? 1 : 0;
        row.enabled = filter.IsEnabled() ? 1 : 0;
        row.stored = filter.IsStored();
        snapshot.m_hasRow = true;
    }
    if (parts & kDays)
    {
        snapshot.m_dayClears = filter.GetHistory().GetClearCountHeld();
        for (int i = 0, count = filter.GetHistoryCount(); i < count; ++i)
        {
            const IFilterHistory* day = filter.GetHistoryItem(i);
            if (day && (day->IsModified() || !day->IsStored()))
                snapshot.days.push_back(
                    {day->GetDay(), day->GetReceived(), day->GetSent(), day->IsStored()});
        }
    }
    return snapshot;
}

void CFilterSnapshot::CopyHosts(CFilter& filter, int hostCount)
{
    hosts.reserve(static_cast<size_t>(hostCount)); // not while the lock is held

    // Positions only grow while the filter counts; should the hosts be cleared meanwhile, the
    // walk copies what is there at each stretch, which is as good.
    for (int start = 0;; start += kHostsPerHold)
    {
        if (start > 0)
            LetWaitersIn();
        CTarnLocker::Guard hold(filter.GetLock());
        const int end = std::min(filter.GetHostCount(), start + kHostsPerHold);
        if (start >= end)
            break;
        const uint32_t clears = filter.GetHosts().GetClearCountHeld();
        for (int i = start; i < end; ++i)
        {
            const IFilterHost* host = filter.GetHost(i);
            if (host && host->IsModified())
                hosts.push_back({host->GetIp(), clears, host->GetReceived(), host->GetSent(),
                                 host->GetLastUpdate(), host->IsStored()});
        }
    }
}

void CFilterSnapshot::MarkWritten(CFilter& filter) const
{
    // Records are only ever destroyed all at once, by a clear: one found by its key in the
    // collection as it was when copied is the copied record.
    {
        CTarnLocker::Guard hold(filter.GetLock());
        if (m_hasRow)
            filter.SetStored(true);
        const bool daysCleared = filter.GetHistory().GetClearCountHeld() != m_dayClears;
        for (const Day& copied : days)
        {
            HistoryItem* day = daysCleared ? nullptr : filter.GetHistory().Find(copied.day);
            if (!day)
                continue;
            day->SetStored(true);
            if (day->GetReceived() == copied.received && day->GetSent() == copied.sent)
                day->SetModified(false);
        }
    }
    for (size_t start = 0; start < hosts.size(); start += kHostsPerHold)
    {
        LetWaitersIn();
        CTarnLocker::Guard hold(filter.GetLock());
        const size_t end = std::min(hosts.size(), start + kHostsPerHold);
        for (size_t i = start; i < end; ++i)
        {
            const Host& copied = hosts[i];
            if (filter.GetHosts().GetClearCountHeld() != copied.clears)
                continue;
            CFilterHost* host = filter.GetHosts().Find(copied.address);
            if (!host)
                continue;
            host->SetStored(true);
            if (host->GetReceived() == copied.received && host->GetSent() == copied.sent &&
                host->GetLastUpdate() == copied.lastUpdate)
                host->SetModified(false);
        }
    }
}
