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
            for (int i = 0, count = filter.GetHistoryCount(); i < count; ++i)
            {
                const IFilterHistory* day = filter.GetHistoryItem(i);
                if (day && (day->IsModified() || !day->IsStored()))
                    snapshot.days.push_back(
                        {day, day->GetDay(), day->GetReceived(), day->GetSent(), day->IsStored()});
            }
        }
        storeHosts = filter.GetStoreHosts();
        hostCount = filter.GetHostCount();
    }
    if (!(parts & kHosts) || !storeHosts)
        return snapshot;
    snapshot.hosts.reserve(static_cast<size_t>(hostCount)); // not while the lock is held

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
        for (int i = start; i < end; ++i)
        {
            const IFilterHost* host = filter.GetHost(i);
            if (host && host->IsModified())
                snapshot.hosts.push_back({host, host->GetIp(), host->GetReceived(), host->GetSent(),
                                          host->GetLastUpdate(), host->IsStored()});
        }
    }
    return snapshot;
}

void CFilterSnapshot::MarkWritten(CFilter& filter) const
{
    // A record is found again by its key, so a copied pointer is only compared, never followed:
    // clearing the filter's hosts or days may have destroyed it.
    {
        CTarnLocker::Guard hold(filter.GetLock());
        if (m_hasRow)
            filter.SetStored(true);
        for (const Day& copied : days)
        {
            HistoryItem* day = filter.GetHistory().Find(copied.day);
            if (!day || day != copied.record)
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
            CFilterHost* host = filter.GetHosts().Find(copied.address);
            if (!host || host != copied.record)
                continue;
            host->SetStored(true);
            if (host->GetReceived() == copied.received && host->GetSent() == copied.sent &&
                host->GetLastUpdate() == copied.lastUpdate)
                host->SetModified(false);
        }
    }
}
