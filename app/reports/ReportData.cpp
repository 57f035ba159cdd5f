// Copying a filter's rows for a report.
#include "ReportData.h"

#include "CountryDatabase.h"
#include "DottedAddress.h"
#include "Filter.h"
#include "HostNameCache.h"
#include "MacAddress.h"
#include "TextConversion.h"

// A custom IP or custom MAC filter shows its address; every other host type shows "My computer".
std::wstring ReportAddressText(const CFilter& filter)
{
    switch (filter.GetHostType())
    {
    case Filter::kCustomIp:
        return FromAnsi(DottedAddress(filter.GetIp()));
    case Filter::kCustomMac:
        return FromAnsi(MacAddress::ToString(filter.GetMac()));
    default:
        return L"My computer";
    }
}

// Gives the cached name when there is one, else the dotted address; sorting by key 1 and the
// host-name cell both go through this, so they always agree.
std::string ReportHostName(const ReportHost& host)
{
    return host.cacheName.empty() ? DottedAddress(host.address) : host.cacheName;
}

// The inner block bounds the guard, so the filter's lock is released before the name and country
// lookups below.
ReportFilter TakeReportFilter(CFilter& filter)
{
    ReportFilter copy;
    {
        CTarnLocker::Guard hold(filter.GetLock());
        copy.name = FromUtf8(filter.GetName());
        copy.address = ReportAddressText(filter);
        copy.received = filter.GetReceived();
        copy.sent = filter.GetSent();

        CHostCacheImpl<CFilterHost>& hosts = filter.GetHosts();
        // Reserves the host count, but null entries are skipped, so the copy can hold fewer rows
        // than the count.
        const int hostCount = hosts.GetCount();
        copy.hosts.reserve(static_cast<size_t>(hostCount));
        for (int position = 0; position < hostCount; ++position)
        {
            const CFilterHost* host = hosts.GetAt(position);
            if (!host)
                continue;
            ReportHost row;
            row.address = host->GetIp();
            row.received = host->GetReceived();
            row.sent = host->GetSent();
            row.lastUpdate = host->GetLastUpdate();
            copy.hosts.push_back(std::move(row));
        }

        CHistoryCache& days = filter.GetHistory();
        const int dayCount = days.GetCount();
        copy.days.reserve(static_cast<size_t>(dayCount));
        for (int position = 0; position < dayCount; ++position)
        {
            // A null day entry is skipped like a null host; days keep the cache's order.
            if (const HistoryItem* day = days.GetAt(position))
                copy.days.push_back({day->GetDay(), day->GetReceived(), day->GetSent()});
        }
    }

    // Each of these takes its own lock, never while the filter's is held.
    CHostNameCache& names = CHostNameCache::Instance();
    const CCountryDatabase& countries = CCountryDatabase::Instance();
    // A failed lookup leaves the field empty; that makes the host-name cell fall back to the
    // dotted address and the country cell blank.
    for (ReportHost& host : copy.hosts)
    {
        if (std::optional<std::string> name = names.Lookup(host.address))
            host.cacheName = std::move(*name);
        if (std::optional<std::string> country = countries.Lookup(host.address, false))
            host.country = std::move(*country);
    }
    return copy;
}
