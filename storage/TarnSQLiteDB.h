// The connection to one SQLite database file; the database manager owns the program's one
// connection and runs every statement through it.
#pragma once

#include "TarnSQLiteQuery.h"
#include "TarnSQLiteStatement.h"

struct sqlite3;
struct sqlite3_stmt;

// Not locked: every caller holds the database manager's lock. All text is UTF-8. Every failure
// is thrown as CTarnSQLiteException; any operation on a closed connection throws the wrapper
// error "Database not open".
class CTarnSQLiteDB
{
public:
    static constexpr int kDefaultBusyTimeoutMs = 60000;

    // busyTimeoutMs: how long a statement waits for another connection's lock on the file.
    explicit CTarnSQLiteDB(int busyTimeoutMs = kDefaultBusyTimeoutMs);
    virtual ~CTarnSQLiteDB();

    CTarnSQLiteDB(const CTarnSQLiteDB&) = delete;
    CTarnSQLiteDB& operator=(const CTarnSQLiteDB&) = delete;

    // Opens or creates the file, closing any connection held before. On failure the connection
    // stays closed.
    void OpenFile(const char* path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // How long a statement waits for another connection's lock; applies to the open connection
    // at once and to every later one.
    void SetBusyTimeout(int busyTimeoutMs);
    int GetBusyTimeout() const { return m_busyTimeoutMs; }

    // Runs every statement of sql; returns the rows changed by the last one.
    int RunSql(const char* sql);
    // A compiled statement that the caller finalizes. A failure's message has no detail.
    sqlite3_stmt* PrepareSql(const char* sql);
    // The rows of a SELECT, positioned on the first (or at its end when there is none).
    CTarnSQLiteQuery RunQuery(const char* sql);
    // The first column of the first row, read as text and converted like atoi (NULL gives 0);
    // throws "Invalid scalar query" when there is no row or no column.
    int QueryInteger(const char* sql);
    CTarnSQLiteStatement MakeStatement(const char* sql);

private:
    void CheckOpen() const;

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs;
};
