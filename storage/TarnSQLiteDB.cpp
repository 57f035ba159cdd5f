// The SQLite connection.
#include "TarnSQLiteDB.h"

#include "CoalescingVfs.h"
#include "TarnSQLiteException.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

// Only stores the timeout; no connection exists until OpenFile succeeds.
CTarnSQLiteDB::CTarnSQLiteDB(int busyTimeoutMs) : m_busyTimeoutMs(busyTimeoutMs)
{
}

CTarnSQLiteDB::~CTarnSQLiteDB()
{
    // Close does nothing when no connection is held, so an object that was never opened can be
    // destroyed.
    Close();
}

void CTarnSQLiteDB::OpenFile(const char* path)
{
    // Any earlier connection is closed before the new open is tried, so a failed open leaves the
    // object closed rather than still on the old file.
    Close();
    sqlite3* db = nullptr;
    const int code =
        sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, CoalescingVfsName());
    if (code != SQLITE_OK)
    {
        // sqlite3_open hands back a connection even when it fails; keeping it would make later
        // calls fail with its error instead of reporting that no database is open.
        const CTarnSQLiteException failure(code, db ? sqlite3_errmsg(db) : nullptr);
        sqlite3_close(db);
        throw failure;
    }
    m_db = db;
    // The timeout belongs to the connection, so each successful open must apply it again.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CTarnSQLiteDB::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void CTarnSQLiteDB::SetBusyTimeout(int busyTimeoutMs)
{
    m_busyTimeoutMs = busyTimeoutMs;
    // With no connection only the stored value changes; OpenFile applies it later.
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

int CTarnSQLiteDB::RunSql(const char* sql)
{
    CheckOpen();
    char* error = nullptr;
    // sqlite3_exec runs the statements one after another and stops at the first that fails; the
    // ones before it stay applied.
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK)
    {
        const CTarnSQLiteException failure(code, error);
        // The exception has already formatted its own copy of the message, so SQLite's text can be
        // freed before the throw.
        sqlite3_free(error);
        throw failure;
    }
    return sqlite3_changes(m_db);
}

sqlite3_stmt* CTarnSQLiteDB::PrepareSql(const char* sql)
{
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    // Length -1 reads sql up to its terminating zero; only the first statement is compiled, and
    // any text after it is ignored.
    const int code = sqlite3_prepare(m_db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, nullptr);
    return statement;
}

CTarnSQLiteQuery CTarnSQLiteDB::RunQuery(const char* sql)
{
    sqlite3_stmt* statement = PrepareSql(sql);
    if (!statement) // the text held no statement, only blanks or comments
        return CTarnSQLiteQuery(m_db, nullptr, true, true);
    // The first step happens here, so the query starts out on its first row or at its end.
    const int result = sqlite3_step(statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
    {
        // Finalizing releases the statement before the throw and returns the code of the failed
        // step.
        const int code = sqlite3_finalize(statement);
        throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
    }
    return CTarnSQLiteQuery(m_db, statement, result == SQLITE_DONE, true);
}

int CTarnSQLiteDB::QueryInteger(const char* sql)
{
    CTarnSQLiteQuery query = RunQuery(sql);
    // SQL made only of blanks or comments yields a query without a statement.
    if (!query.HasStatement())
        throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError,
                                   "Null Virtual Machine pointer");
    if (query.IsEnd() || query.GetColumnCount() < 1)
        throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError, "Invalid scalar query");
    // Read as text and then converted: "42abc" gives 42, "abc" gives 0, and a stored 3.9 gives 3.
    const int value = std::atoi(query.GetTextAt(0, std::string()).c_str());
    // Finalizing here, instead of in the destructor, lets a finalize error be thrown rather than
    // ignored.
    query.Release();
    return value;
}

CTarnSQLiteStatement CTarnSQLiteDB::MakeStatement(const char* sql)
{
    // SQL with no statement in it makes a statement object around null; every later bind or
    // execute on it throws "Null Virtual Machine pointer".
    return CTarnSQLiteStatement(m_db, PrepareSql(sql));
}

void CTarnSQLiteDB::CheckOpen() const
{
    if (!m_db)
        throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError, "Database not open");
}
