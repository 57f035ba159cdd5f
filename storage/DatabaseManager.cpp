// The database manager: opening the file, the schema check and upgrade, and failure reporting.
#include "DatabaseManager.h"

#include "DbTransaction.h"
#include "SqlFormatBuffer.h"
#include "TextConversion.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace
{
struct TableLayout
{
    const char* name;
    const char* create;
};

// In the order they are checked; MAIN and INFO steer the upgrade.
const TableLayout kTables[] = {
    {"MAIN", "create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32), "
             "CACHE integer, ENABLED integer);"},
    {"HOSTNAMES", "create table HOSTNAMES(HOST char(16), NAME text);"},
    {"HISTORY", "create table HISTORY(ID integer, ID_DATE char(24), RECV float, SENT float);"},
    {"HOSTS", "create table HOSTS(ID integer, IP char(16), RECV float, SENT float, "
              "UPDATED char(24));"},
    {"IP_FILTER", "create table IP_FILTER(ID integer, TYPE integer, IP1 char(16), IP2 char(16), "
                  "ACTION integer);"},
    {"PORT_FILTER", "create table PORT_FILTER(ID integer, TYPE integer, PORT1 integer, "
                    "PORT2 integer, ACTION integer);"},
    {"INFO", "create table INFO(PROPERTY varchar(32), VALUE varchar(32));"},
};
const char* const kMainCreate = kTables[0].create;

// CTarnException carries text in the thread's ANSI code page; SQLite's is UTF-8.
std::string ToThreadCodePage(const char* utf8)
{
    const std::wstring wide = FromUtf8(utf8);
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}
} // namespace

CDatabaseManager& CDatabaseManager::Instance()
{
    static CDatabaseManager manager;
    return manager;
}

void CDatabaseManager::SetListener(IDatabaseListener* listener)
{
    CTarnLocker::Guard hold(*this);
    m_pListener = listener;
}

IDatabaseListener* CDatabaseManager::GetListener()
{
    CTarnLocker::Guard hold(*this);
    return m_pListener;
}

bool CDatabaseManager::Open(const char* path)
{
    return Run(true,
               [&]
               {
                   try
                   {
                       m_db.OpenFile(path);
                       CheckTables();
                   }
                   catch (const CTarnSQLiteException&)
                   {
                       m_db.Close();
                       throw;
                   }
                   CreateIndexes();
                   SizePageCache();
               });
}

bool CDatabaseManager::IsOpen()
{
    CTarnLocker::Guard hold(*this);
    return m_db.IsOpen();
}

void CDatabaseManager::Close()
{
    CTarnLocker::Guard hold(*this);
    m_db.Close();
}

std::string CDatabaseManager::GetVersion()
{
    CTarnLocker::Guard hold(*this);
    return m_version;
}

void CDatabaseManager::Report(IDatabaseListener* listener, const CTarnSQLiteException& failure,
                              bool display)
{
    if (!listener)
        return;
    const CTarnException error(ToThreadCodePage(failure.GetText()), failure.GetCode(), display);
    listener->OnDatabaseError(error);
}

void CDatabaseManager::CheckTables()
{
    m_version = kSchemaVersion;
    SqlFormatBuffer sql;
    // Creation, conversion and the version row land together or not at all: a failed conversion
    // leaves the older layout and its version in place, so the next start tries again.
    CDbTransaction transaction(m_db);

    bool mainExisted = true;
    bool infoExisted = true;
    for (const TableLayout& table : kTables)
    {
        if (m_db.QueryInteger(
                sql.Format("select count(*) from sqlite_master where type='table' and name='%s'",
                           table.name)) > 0)
            continue;
        m_db.RunSql(table.create);
        if (std::strcmp(table.name, "MAIN") == 0)
            mainExisted = false;
        if (std::strcmp(table.name, "INFO") == 0)
        {
            m_db.RunSql(
                sql.Format("INSERT INTO %s VALUES('VERSION', '%s');", "INFO", kSchemaVersion));
            infoExisted = false;
        }
    }

    // A file without MAIN holds no filters of any layout: there is nothing to upgrade.
    if (mainExisted)
    {
        std::string storedVersion;
        if (infoExisted)
        {
            storedVersion = ReadStoredVersion();
            m_version = storedVersion;
        }
        if (!infoExisted || storedVersion != kSchemaVersion)
        {
            // Only the older layout has a PORT column; converting a MAIN of the current layout
            // would fail, so such a file only has its version brought up to date.
            const bool olderLayout =
                m_db.QueryInteger("select count(*) from pragma_table_info('MAIN') "
                                  "where upper(name) = 'PORT'") > 0;
            if (olderLayout)
                MigrateOlderLayout();
            // An INFO without a VERSION row gets one, or the upgrade would run at every start.
            if (m_db.RunSql(sql.Format("UPDATE info SET value = '%s' WHERE property = 'VERSION';",
                                       kSchemaVersion)) == 0)
                m_db.RunSql(
                    sql.Format("INSERT INTO %s VALUES('VERSION', '%s');", "INFO", kSchemaVersion));
            transaction.Commit();
            if (olderLayout)
                m_version = kMigratedVersion;
            return;
        }
    }
    transaction.Commit();
}

void CDatabaseManager::CreateIndexes()
{
    // Saves update each host by (ID, IP) and each day by (ID, ID_DATE); without these indexes
    // every such update reads the whole table, which makes a save quadratic in the number of
    // hosts. They change no row, and every reader of the file goes on reading it. They only
    // speed saving up: a file that cannot take them now (read-only, or another program is
    // writing it) is opened and saved without them, and not worth a long wait.
    constexpr int kBusyTimeoutMs = 1000;
    const int busyTimeout = m_db.GetBusyTimeout();
    m_db.SetBusyTimeout(kBusyTimeoutMs);
    try
    {
        m_db.RunSql("create index if not exists HOSTS_ID_IP on HOSTS(ID, IP);"
                    "create index if not exists HISTORY_ID_DATE on HISTORY(ID, ID_DATE);");
        m_bIndexesMissing = false;
    }
    catch (const CTarnSQLiteException&)
    {
        m_bIndexesMissing = true;
    }
    m_db.SetBusyTimeout(busyTimeout);
}

void CDatabaseManager::SizePageCache()
{
    // A save touches rows all over the file: a host's row lies where it was first inserted, its
    // index entry where its address sorts. With a page cache smaller than the file, pages are
    // read again and again, and a save grows much faster than the number of hosts; one that
    // cannot hold what a save changes writes it out early. SQLite takes memory for pages only as
    // they are used, so a generous size costs only where a file is that big. The floor leaves
    // room for a first save of many hosts into a new file (SQLite's own default is 2000 KiB).
    constexpr int64_t kLeastKiB = 16 * 1024;
    constexpr int64_t kMostKiB = 256 * 1024;
    try
    {
        const int64_t fileKiB = static_cast<int64_t>(m_db.QueryInteger("PRAGMA page_count")) *
                                m_db.QueryInteger("PRAGMA page_size") / 1024;
        // Room for a fourth more, as the file grows between two saves.
        const int64_t cacheKiB = std::clamp(fileKiB + fileKiB / 4, kLeastKiB, kMostKiB);
        SqlFormatBuffer sql;
        m_db.RunSql(sql.Format("PRAGMA cache_size = -%lld;", static_cast<long long>(cacheKiB)));
    }
    catch (const CTarnSQLiteException&)
    {
        // The default cache is slower, not wrong.
    }
}

std::string CDatabaseManager::ReadStoredVersion()
{
    CTarnSQLiteQuery query = m_db.RunQuery("SELECT value FROM info WHERE property = 'VERSION'");
    const int column = query.ColumnIndexOf("VALUE");
    std::string version = query.IsEnd() ? std::string() : query.GetTextAt(column, std::string());
    query.Release();
    return version;
}

void CDatabaseManager::MigrateOlderLayout()
{
    // Each old MAIN row keeps its seven columns, and its port becomes a PORT_FILTER row holding
    // only ID and PORT1, which loads as a single-port include rule (no rule for NULL or 0).
    m_db.RunSql("create temp table temp_main as select * from main;");
    m_db.RunSql("drop table main;");
    m_db.RunSql(kMainCreate);
    m_db.RunSql(
        "insert into main select ID, NAME, RECV, SENT, HOST, CACHE, ENABLED from temp_main;");
    m_db.RunSql("INSERT INTO port_filter (id, port1) SELECT id, port FROM temp_main;");
    m_db.RunSql("drop table temp_main;");
}
