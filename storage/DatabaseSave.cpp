// Writing filters back to "traffic.db": each filter's MAIN row, its rules when the user edits
// them, and the days and captured hosts that changed since the last save. The saver thread and
// the main view's shutdown save everything; the filter commands save one filter's row and rules.
#include "DatabaseManager.h"

#include "DbTransaction.h"
#include "Filter.h"
#include "FilterFactory.h"
#include "MacAddress.h"
#include "SqlFormatBuffer.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace
{
// Holds a filter's own lock for one scope. Every filter of the program is a CFilter; a filter of
// another kind has no lock to take.
class FilterLock
{
public:
    explicit FilterLock(Filter& filter)
    {
        if (auto* own = dynamic_cast<CFilter*>(&filter))
        {
            m_lock = &own->GetLock();
            m_lock->Lock();
        }
    }
    ~FilterLock()
    {
        if (m_lock)
            m_lock->Unlock();
    }

    FilterLock(const FilterLock&) = delete;
    FilterLock& operator=(const FilterLock&) = delete;

private:
    CTarnLocker* m_lock = nullptr;
};

// The dotted text of an address in network byte order, as inet_ntoa writes it.
std::string DottedText(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                  (address >> 16) & 0xFF, address >> 24);
    return text;
}

// Rules hold ports as 16-bit values in network byte order; the file keeps them in host order.
int PortInHostOrder(int port)
{
    const unsigned value = static_cast<unsigned>(port) & 0xFFFF;
    return static_cast<int>(((value & 0xFF) << 8) | (value >> 8));
}

// A time (seconds since 1970) as the local-time text of the file: "%Y-%m-%d", and with withTime
// " %H:%M:%S" after it. A time the C library cannot convert gives the empty text, which reads
// back as time 0.
std::string LocalTimeText(int64_t time, bool withTime)
{
    const __time64_t value = time;
    std::tm local{};
    if (_localtime64_s(&local, &value) != 0)
        return {};
    char text[32];
    if (withTime)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
    return text;
}

// The HOST column: the address of a "Custom IP" filter, the MAC text of a "Custom MAC" filter,
// "0.0.0.0" for this computer.
std::string HostText(const Filter& filter)
{
    switch (filter.GetHostType())
    {
    case Filter::kCustomIp:
        return DottedText(filter.GetIp());
    case Filter::kCustomMac:
        return MacAddress::ToString(filter.GetMac());
    default:
        return "0.0.0.0";
    }
}

// A day's counts are kept as whole numbers.
double WholeBytes(double bytes)
{
    return std::round(bytes);
}

// A statement compiled on its first use and reused for every row after it.
class LazyStatement
{
public:
    LazyStatement(CTarnSQLiteDB& db, const char* sql) : m_db(db), m_sql(sql) {}

    CTarnSQLiteStatement& Get()
    {
        if (!m_statement)
            m_statement.emplace(m_db.MakeStatement(m_sql));
        return *m_statement;
    }

private:
    CTarnSQLiteDB& m_db;
    const char* m_sql;
    std::optional<CTarnSQLiteStatement> m_statement;
};
} // namespace

void CDatabaseManager::SaveAll(CFilterFactory& registry)
{
    CTarnLocker::Guard hold(*this);
    // Filters registered after the copy are saved next time; none of the copied ones can be
    // removed meanwhile, since removal takes this manager's lock first.
    std::vector<Filter*> filters;
    {
        CTarnLocker::Guard holdRegistry(registry.GetLock());
        filters.reserve(static_cast<size_t>(registry.GetCount()));
        for (int i = 0; i < registry.GetCount(); ++i)
            filters.push_back(registry.GetFilter(i));
    }
    for (Filter* filter : filters)
    {
        // The packet worker counts under the same lock: totals, days and hosts hold still
        // while the filter is written.
        FilterLock holdFilter(*filter);
        SaveFilter(*filter);
        SaveHistory(*filter);
        SaveHosts(*filter);
    }
}

void CDatabaseManager::SaveFilter(Filter& filter)
{
    // The stored flag changes only after the row is committed: a failed update keeps it, so the
    // next save does not insert a second row of the same id, and a failed insert was rolled back,
    // so the next save inserts it again.
    Run(false,
        [&]
        {
            FilterLock holdFilter(filter);
            const bool stored = filter.IsStored();
            const std::string name = filter.GetName();
            const std::string host = HostText(filter);
            const int cache = filter.GetStoreHosts() ? 1 : 0;
            const int enabled = filter.IsEnabled() ? 1 : 0;

            CDbTransaction transaction(m_db);
            SqlFormatBuffer sql;
            CTarnSQLiteStatement statement = m_db.MakeStatement(
                stored ? "update MAIN set NAME = ?, RECV = ?, SENT = ?, HOST = ?, CACHE = ?, "
                         "ENABLED = ? where ID = ?;"
                       : sql.Format("insert into %s values (?, ?, ?, ?, ?, ?, ?);", "MAIN"));
            const int first = stored ? 1 : 2; // the columns after ID
            statement.BindValue(first, name);
            statement.BindValue(first + 1, filter.GetReceived());
            statement.BindValue(first + 2, filter.GetSent());
            statement.BindValue(first + 3, host);
            statement.BindValue(first + 4, cache);
            statement.BindValue(first + 5, enabled);
            statement.BindValue(stored ? 7 : 1, filter.GetId());
            statement.Execute(); // an update that finds no row is no error
            statement.Finalize();
            transaction.Commit();
            filter.SetStored(true);
        });
}

void CDatabaseManager::SaveIpParams(Filter& filter)
{
    // The old rules give way to the new ones in one step: a failure keeps the old ones.
    Run(true,
        [&]
        {
            FilterLock holdFilter(filter);
            CDbTransaction transaction(m_db);
            SqlFormatBuffer sql;
            m_db.RunSql(sql.Format("delete from %s where id = %d;", "IP_FILTER", filter.GetId()));
            if (filter.GetParamIpCount() > 0)
            {
                CTarnSQLiteStatement insert = m_db.MakeStatement(
                    sql.Format("insert into %s values (?, ?, ?, ?, ?);", "IP_FILTER"));
                for (int i = 0; i < filter.GetParamIpCount(); ++i)
                {
                    const IFilterParamIp* rule = filter.GetParamIp(i);
                    insert.BindValue(1, filter.GetId());
                    insert.BindValue(2, rule->GetType());
                    insert.BindValue(3, DottedText(rule->GetIp1()));
                    insert.BindValue(4, DottedText(rule->GetIp2()));
                    insert.BindValue(5, rule->GetAction());
                    insert.Execute();
                }
                insert.Finalize();
            }
            transaction.Commit();
        });
}

void CDatabaseManager::SavePortParams(Filter& filter)
{
    Run(true,
        [&]
        {
            FilterLock holdFilter(filter);
            CDbTransaction transaction(m_db);
            SqlFormatBuffer sql;
            m_db.RunSql(sql.Format("delete from %s where id = %d;", "PORT_FILTER", filter.GetId()));
            if (filter.GetParamPortCount() > 0)
            {
                CTarnSQLiteStatement insert = m_db.MakeStatement(
                    sql.Format("insert into %s values (?, ?, ?, ?, ?);", "PORT_FILTER"));
                for (int i = 0; i < filter.GetParamPortCount(); ++i)
                {
                    const IFilterParamPort* rule = filter.GetParamPort(i);
                    insert.BindValue(1, filter.GetId());
                    insert.BindValue(2, rule->GetType());
                    insert.BindValue(3, PortInHostOrder(rule->GetPort1()));
                    insert.BindValue(4, PortInHostOrder(rule->GetPort2()));
                    insert.BindValue(5, rule->GetAction());
                    insert.Execute();
                }
                insert.Finalize();
            }
            transaction.Commit();
        });
}

void CDatabaseManager::SaveHistory(Filter& filter)
{
    // All changed days of the filter in one transaction; they are marked written only once it
    // is committed, so after a failure every one of them is written again next time.
    Run(false,
        [&]
        {
            FilterLock holdFilter(filter);
            std::vector<IFilterHistory*> changed;
            for (int i = 0; i < filter.GetHistoryCount(); ++i)
            {
                IFilterHistory* day = filter.GetHistoryItem(i);
                if (day && (day->IsModified() || !day->IsStored()))
                    changed.push_back(day);
            }
            if (changed.empty())
                return;

            const int id = filter.GetId();
            CDbTransaction transaction(m_db);
            LazyStatement update(m_db, "update HISTORY set RECV = ?, SENT = ? "
                                       "where (ID = ? and ID_DATE = ?);");
            LazyStatement insert(m_db, "insert into HISTORY values(?, ?, ?, ?);");
            for (IFilterHistory* day : changed)
            {
                const std::string date = LocalTimeText(day->GetDay(), false);
                if (day->IsStored())
                {
                    CTarnSQLiteStatement& statement = update.Get();
                    statement.BindValue(1, WholeBytes(day->GetReceived()));
                    statement.BindValue(2, WholeBytes(day->GetSent()));
                    statement.BindValue(3, id);
                    statement.BindValue(4, date);
                    statement.Execute();
                }
                else
                {
                    CTarnSQLiteStatement& statement = insert.Get();
                    statement.BindValue(1, id);
                    statement.BindValue(2, date);
                    statement.BindValue(3, WholeBytes(day->GetReceived()));
                    statement.BindValue(4, WholeBytes(day->GetSent()));
                    statement.Execute();
                }
            }
            transaction.Commit();
            for (IFilterHistory* day : changed)
            {
                day->SetModified(false);
                day->SetStored(true);
            }
        });
}

void CDatabaseManager::SaveHosts(Filter& filter)
{
    // As for days: one transaction, and the marks change only after it is committed. A host
    // marked written before a failure would never be inserted: the next save would update a row
    // that is not there.
    Run(false,
        [&]
        {
            FilterLock holdFilter(filter);
            if (!filter.GetStoreHosts())
                return;
            std::vector<IFilterHost*> changed;
            for (int i = 0; i < filter.GetHostCount(); ++i)
            {
                IFilterHost* host = filter.GetHost(i);
                if (host && host->IsModified())
                    changed.push_back(host);
            }
            if (changed.empty())
                return;

            const int id = filter.GetId();
            CDbTransaction transaction(m_db);
            LazyStatement update(m_db, "update HOSTS set RECV = ?, SENT = ?, UPDATED = ? "
                                       "where ID = ? and IP = ?;");
            LazyStatement insert(m_db, "insert into HOSTS values(?, ?, ?, ?, ?);");
            for (IFilterHost* host : changed)
            {
                const std::string ip = DottedText(host->GetIp());
                const std::string updated = LocalTimeText(host->GetLastUpdate(), true);
                if (host->IsStored())
                {
                    CTarnSQLiteStatement& statement = update.Get();
                    statement.BindValue(1, host->GetReceived());
                    statement.BindValue(2, host->GetSent());
                    statement.BindValue(3, updated);
                    statement.BindValue(4, id);
                    statement.BindValue(5, ip);
                    statement.Execute();
                }
                else
                {
                    CTarnSQLiteStatement& statement = insert.Get();
                    statement.BindValue(1, id);
                    statement.BindValue(2, ip);
                    statement.BindValue(3, host->GetReceived());
                    statement.BindValue(4, host->GetSent());
                    statement.BindValue(5, updated);
                    statement.Execute();
                }
            }
            transaction.Commit();
            for (IFilterHost* host : changed)
            {
                host->SetModified(false);
                host->SetStored(true);
            }
        });
}
