// The SQL of a save: MAIN rows, days and captured hosts.
#include "FilterWriter.h"

#include "DottedAddress.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
// A time (seconds since 1970) as the local-time text of the file: "%Y-%m-%d", and with withTime
// " %H:%M:%S" after it. A time the C library cannot convert gives the empty text, which reads
// back as time 0.
std::string LocalTimeText(int64_t time, bool withTime)
{
    // The value is widened to the 64-bit time type before converting, and a nonzero result from
    // the conversion means it could not be made.
    const __time64_t value = time;
    std::tm local{};
    if (_localtime64_s(&local, &value) != 0)
        return {};
    // The longest form, a four-digit year with the time, takes 19 characters, well within the
    // buffer.
    char text[32];
    if (withTime)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
    return text;
}

// A day's counts are kept as whole numbers.
double WholeBytes(double bytes)
{
    // Rounds half away from zero, so 1234.5 bytes is stored as 1235; rows and hosts keep their
    // counts as they are.
    return std::round(bytes);
}
} // namespace

CTarnSQLiteStatement& CFilterWriter::Statement::Get()
{
    // Compiled on first use, and again after Forget, so a writer only prepares the statements a
    // save actually runs.
    if (!m_statement)
        m_statement.emplace(m_db.MakeStatement(m_sql));
    return *m_statement;
}

// The constructor only keeps the SQL text; nothing reaches the connection until a write needs that
// statement.
CFilterWriter::CFilterWriter(CTarnSQLiteDB& db)
    : m_updateRow(db, "update MAIN set NAME = ?, RECV = ?, SENT = ?, HOST = ?, CACHE = ?, "
                      "ENABLED = ? where ID = ?;"),
      m_insertRow(db, "insert into MAIN values (?, ?, ?, ?, ?, ?, ?);"),
      m_updateDay(db, "update HISTORY set RECV = ?, SENT = ? where (ID = ? and ID_DATE = ?);"),
      m_insertDay(db, "insert into HISTORY values(?, ?, ?, ?);"),
      m_updateHost(db, "update HOSTS set RECV = ?, SENT = ?, UPDATED = ? where ID = ? and IP = ?;"),
      m_insertHost(db, "insert into HOSTS values(?, ?, ?, ?, ?);")
{
}

void CFilterWriter::Write(const CFilterSnapshot& snapshot)
{
    try
    {
        // Without the row part, the days and hosts are still written under the id the snapshot
        // copied.
        if (snapshot.HasRow())
            WriteRow(snapshot.row);
        WriteDays(snapshot.row.id, snapshot.days);
        WriteHosts(snapshot.row.id, snapshot.hosts);
    }
    catch (...)
    {
        // A statement whose schema another connection changed fails at every run: the next
        // filter compiles its statements afresh.
        for (Statement* statement :
             {&m_updateRow, &m_insertRow, &m_updateDay, &m_insertDay, &m_updateHost, &m_insertHost})
            statement->Forget();
        // Rethrown so the caller's transaction rolls back and the snapshot's marks are not set.
        throw;
    }
}

void CFilterWriter::WriteRow(const CFilterSnapshot::Row& row)
{
    // A stored filter is updated first; when no row changed, for example after the MAIN row was
    // deleted from the file, it falls through to the insert.
    if (row.stored)
    {
        CTarnSQLiteStatement& update = m_updateRow.Get();
        update.BindValue(1, row.name);
        update.BindValue(2, row.received);
        update.BindValue(3, row.sent);
        update.BindValue(4, row.host);
        update.BindValue(5, row.storeHosts);
        update.BindValue(6, row.enabled);
        update.BindValue(7, row.id);
        if (update.Execute() > 0)
            return;
    }
    CTarnSQLiteStatement& insert = m_insertRow.Get();
    // The insert binds in table column order with ID first, unlike the update where ID is the last
    // parameter.
    insert.BindValue(1, row.id);
    insert.BindValue(2, row.name);
    insert.BindValue(3, row.received);
    insert.BindValue(4, row.sent);
    insert.BindValue(5, row.host);
    insert.BindValue(6, row.storeHosts);
    insert.BindValue(7, row.enabled);
    insert.Execute();
}

void CFilterWriter::WriteDays(int id, const std::vector<CFilterSnapshot::Day>& days)
{
    for (const CFilterSnapshot::Day& day : days)
    {
        // The date text and the filter id together select the HISTORY row. A day whose time cannot
        // be converted is keyed by the empty text.
        const std::string date = LocalTimeText(day.day, false);
        // A day not yet stored goes straight to the insert; a stored day that no row matches is
        // inserted too.
        if (day.stored)
        {
            CTarnSQLiteStatement& update = m_updateDay.Get();
            update.BindValue(1, WholeBytes(day.received));
            update.BindValue(2, WholeBytes(day.sent));
            update.BindValue(3, id);
            update.BindValue(4, date);
            if (update.Execute() > 0)
                continue;
        }
        CTarnSQLiteStatement& insert = m_insertDay.Get();
        insert.BindValue(1, id);
        insert.BindValue(2, date);
        insert.BindValue(3, WholeBytes(day.received));
        insert.BindValue(4, WholeBytes(day.sent));
        insert.Execute();
    }
}

void CFilterWriter::WriteHosts(int id, const std::vector<CFilterSnapshot::Host>& hosts)
{
    for (const CFilterSnapshot::Host& host : hosts)
    {
        // A host row is matched by its dotted text, so it must be the same form the row was
        // inserted with.
        const std::string ip = DottedAddress(host.address);
        const std::string updated = LocalTimeText(host.lastUpdate, true);
        if (host.stored)
        {
            CTarnSQLiteStatement& update = m_updateHost.Get();
            update.BindValue(1, host.received);
            update.BindValue(2, host.sent);
            update.BindValue(3, updated);
            update.BindValue(4, id);
            update.BindValue(5, ip);
            if (update.Execute() > 0)
                continue;
        }
        CTarnSQLiteStatement& insert = m_insertHost.Get();
        insert.BindValue(1, id);
        insert.BindValue(2, ip);
        // Unlike a day's counts, a host's counts are written without rounding.
        insert.BindValue(3, host.received);
        insert.BindValue(4, host.sent);
        insert.BindValue(5, updated);
        insert.Execute();
    }
}
