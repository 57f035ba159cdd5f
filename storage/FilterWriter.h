// Writes filter snapshots into the database, inside the caller's transaction, compiling each
// statement once for all the rows of one save. The database manager's saves use it.
#pragma once

#include "FilterSnapshot.h"
#include "TarnSQLiteDB.h"

#include <optional>

// Every failure is thrown as CTarnSQLiteException and leaves the rest unwritten; the caller's
// transaction is then rolled back. A stored record is updated, and inserted when the update
// finds no row (its row was deleted, or never made it into the file); one that is not stored is
// inserted.
class CFilterWriter
{
public:
    explicit CFilterWriter(CTarnSQLiteDB& db);

    CFilterWriter(const CFilterWriter&) = delete;
    CFilterWriter& operator=(const CFilterWriter&) = delete;

    // Every part the snapshot holds: the MAIN row, the days, the hosts.
    void Write(const CFilterSnapshot& snapshot);
    void WriteRow(const CFilterSnapshot::Row& row);
    void WriteDays(int id, const std::vector<CFilterSnapshot::Day>& days);
    void WriteHosts(int id, const std::vector<CFilterSnapshot::Host>& hosts);

private:
    // A statement compiled on its first use and run for every row after it.
    class Statement
    {
    public:
        Statement(CTarnSQLiteDB& db, const char* sql) : m_db(db), m_sql(sql) {}
        CTarnSQLiteStatement& Get();
        void Forget() { m_statement.reset(); }

    private:
        CTarnSQLiteDB& m_db;
        const char* m_sql;
        std::optional<CTarnSQLiteStatement> m_statement;
    };

    Statement m_updateRow;
    Statement m_insertRow;
    Statement m_updateDay;
    Statement m_insertDay;
    Statement m_updateHost;
    Statement m_insertHost;
};
