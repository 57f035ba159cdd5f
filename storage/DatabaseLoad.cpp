// Loading at start-up: every filter with its rules, days and captured hosts, and the host names
// resolved by earlier runs.
#include <winsock2.h>

#include "DatabaseManager.h"

#include "DbTime.h"
#include "FilterManager.h"
#include "MacAddress.h"
#include "ResolveCache.h"
#include "SqlFormatBuffer.h"

#include <utility>
#include <vector>

namespace
{
// Network byte order; text that is not a dotted address gives 255.255.255.255.
uint32_t AddressOf(const std::string& text)
{
    return inet_addr(text.c_str());
}
} // namespace

bool CDatabaseManager::LoadFilters(IFilterManager& filters)
{
    return Run(true,
               [&]
               {
                   SqlFormatBuffer sql;
                   CTarnSQLiteQuery query =
                       m_db.RunQuery(sql.Format("SELECT * FROM %s ORDER BY rowid;", "MAIN"));
                   // A file converted from the older layout during this run's Open cannot tell a
                   // "Custom IP" filter from a "Custom MAC" one: the address alone decides.
                   const bool migrated = m_version == kMigratedVersion;
                   for (; !query.IsEnd(); query.StepRow())
                   {
                       std::unique_ptr<Filter> filter = filters.CreateFilter();
                       // Columns by position, in the order of MAIN's create statement.
                       filter->SetId(query.GetIntAt(0, 0));
                       filter->SetName(query.GetTextAt(1, std::string()).c_str());
                       filter->SetReceived(query.GetDoubleAt(2, 0));
                       filter->SetSent(query.GetDoubleAt(3, 0));
                       const std::string host = query.GetTextAt(4, std::string());
                       filter->SetStoreHosts(query.GetIntAt(5, 0) != 0);
                       filter->SetEnabled(query.GetIntAt(6, 0) != 0);

                       const uint32_t address = AddressOf(host);
                       std::vector<uint8_t> mac;
                       int hostType = Filter::kCustomMac;
                       if (MacAddress::FromString(host, mac) != 0)
                           hostType = address != 0 ? Filter::kCustomIp : Filter::kMyComputer;
                       filter->SetIp(address);
                       filter->SetMac(mac);
                       filter->SetHostType(hostType);
                       if (migrated)
                           filter->SetHostType(filter->GetIp() != 0 ? Filter::kCustomIp
                                                                    : Filter::kMyComputer);
                       filter->SetStored(true);

                       Filter& loaded = *filter;
                       filters.AddFilter(std::move(filter));
                       LoadFilterParams(loaded);
                       LoadHistory(loaded);
                       LoadHosts(loaded);
                   }
               });
}

// Rows load in the order they were written (rowid): rules apply in that order, and hosts and
// days keep their order of arrival. A plain scan would follow an index where one exists.
void CDatabaseManager::LoadFilterParams(Filter& filter)
{
    SqlFormatBuffer sql;
    CTarnSQLiteQuery query = m_db.RunQuery(
        sql.Format("select * from %s where id = %d order by rowid;", "IP_FILTER", filter.GetId()));
    if (!query.IsEnd())
    {
        const int type = query.ColumnIndexOf("TYPE");
        const int action = query.ColumnIndexOf("ACTION");
        const int ip1 = query.ColumnIndexOf("IP1");
        const int ip2 = query.ColumnIndexOf("IP2");
        for (; !query.IsEnd(); query.StepRow())
        {
            std::unique_ptr<IFilterParamIp> rule = filter.CreateParamIp();
            rule->SetType(query.GetIntAt(type, 0));
            rule->SetAction(query.GetIntAt(action, IFilterParamIp::kExclude));
            rule->SetIp1(AddressOf(query.GetTextAt(ip1, std::string())));
            rule->SetIp2(AddressOf(query.GetTextAt(ip2, std::string())));
            filter.AddParamIp(std::move(rule));
        }
    }

    query = m_db.RunQuery(sql.Format("select * from %s where id = %d order by rowid;",
                                     "PORT_FILTER", filter.GetId()));
    if (query.IsEnd())
        return;
    const int type = query.ColumnIndexOf("TYPE");
    const int action = query.ColumnIndexOf("ACTION");
    const int port1 = query.ColumnIndexOf("PORT1");
    const int port2 = query.ColumnIndexOf("PORT2");
    for (; !query.IsEnd(); query.StepRow())
    {
        // The rows that the conversion of the older layout made hold only ID and PORT1:
        // a filter that had no port gets no rule, one that had a port an include rule.
        const int first = query.GetIntAt(port1, 0);
        if (first == 0)
            continue;
        std::unique_ptr<IFilterParamPort> rule = filter.CreateParamPort();
        rule->SetType(query.GetIntAt(type, 0));
        rule->SetAction(query.GetIntAt(action, 1));
        rule->SetPort1(htons(static_cast<uint16_t>(first)));
        rule->SetPort2(htons(static_cast<uint16_t>(query.GetIntAt(port2, 0))));
        filter.AddParamPort(std::move(rule));
    }
}

void CDatabaseManager::LoadHistory(Filter& filter)
{
    SqlFormatBuffer sql;
    CTarnSQLiteQuery query =
        m_db.RunQuery(sql.Format("SELECT recv,sent,id_date FROM %s WHERE id = %d ORDER BY rowid",
                                 "HISTORY", filter.GetId()));
    for (; !query.IsEnd(); query.StepRow())
    {
        const double received = query.GetDoubleAt(0, 0);
        const double sent = query.GetDoubleAt(1, 0);
        const int64_t day = ParseDbTime(query.GetTextAt(2, std::string()), false);
        IFilterHistory* item = filter.AddHistoryItem(day);
        if (!item)
            continue;
        item->SetReceived(received);
        item->SetSent(sent);
        item->SetDay(day);
        item->SetModified(false);
        item->SetStored(true);
    }
}

void CDatabaseManager::LoadHosts(Filter& filter)
{
    SqlFormatBuffer sql;
    CTarnSQLiteQuery query =
        m_db.RunQuery(sql.Format("SELECT ip,recv,sent,updated FROM %s WHERE id = %d ORDER BY rowid",
                                 "HOSTS", filter.GetId()));
    for (; !query.IsEnd(); query.StepRow())
    {
        const uint32_t address = AddressOf(query.GetTextAt(0, std::string()));
        const double received = query.GetDoubleAt(1, 0);
        const double sent = query.GetDoubleAt(2, 0);
        const int64_t updated = ParseDbTime(query.GetTextAt(3, std::string()), true);
        IFilterHost* host = filter.AddHost(address);
        if (!host)
            continue;
        host->SetLastUpdate(updated);
        host->SetReceived(received);
        host->SetSent(sent);
        host->SetIp(address); // marks it modified: cleared last
        host->SetFilter(&filter);
        host->SetStored(true);
        host->SetModified(false);
    }
}

// Names in the order they were resolved, so that a later name of an address comes after an
// earlier one.
bool CDatabaseManager::LoadHostNames(IResolveCache& cache)
{
    return Run(true,
               [&]
               {
                   SqlFormatBuffer sql;
                   CTarnSQLiteQuery query =
                       m_db.RunQuery(sql.Format("SELECT * FROM %s ORDER BY rowid", "HOSTNAMES"));
                   for (; !query.IsEnd(); query.StepRow())
                       cache.Add(AddressOf(query.GetTextAt(0, std::string())),
                                 query.GetTextAt(1, std::string()));
               });
}
