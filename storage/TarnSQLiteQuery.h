// The rows of one SELECT, walked one at a time; made by CTarnSQLiteDB::RunQuery for the database
// manager's loads and checks.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Every operation throws CTarnSQLiteException; one on a query without a statement throws the
// wrapper error "Null Virtual Machine pointer".
class CTarnSQLiteQuery
{
public:
    CTarnSQLiteQuery() = default; // no statement, at its end
    // statement: stepped once already; end: that step found no row.
    CTarnSQLiteQuery(sqlite3* db, sqlite3_stmt* statement, bool end, bool ownsStatement);
    // Finalizes an owned statement, ignoring any error.
    virtual ~CTarnSQLiteQuery();

    CTarnSQLiteQuery(const CTarnSQLiteQuery&) = delete;
    // Takes over the other's statement and position, so one query object can walk a second SELECT;
    // the statement this one held is finalized first, ignoring any error.
    CTarnSQLiteQuery(CTarnSQLiteQuery&& other) noexcept;
    CTarnSQLiteQuery& operator=(CTarnSQLiteQuery&& other) noexcept;

    // No current row: the last step found none.
    bool IsEnd() const { return m_bEnd; }
    bool HasStatement() const { return m_statement != nullptr; }
    int GetColumnCount() const { return m_columnCount; }

    // Moves to the next row. A failed step finalizes the statement before it throws.
    void StepRow();
    // Finalizes an owned statement now.
    void Release();

    // The first result column whose name is exactly name (case-sensitive); throws "Invalid field
    // name requested" when name is null or no column bears it.
    int ColumnIndexOf(const char* name) const;
    // The SQLite type (SQLITE_INTEGER ... SQLITE_NULL) of a column of the current row. Every
    // column access throws "Invalid field index requested" for an index outside the columns.
    int ColumnTypeAt(int index) const;
    // A column of the current row; nullValue when it holds NULL.
    int GetIntAt(int index, int nullValue) const;
    double GetDoubleAt(int index, double nullValue) const;
    std::string GetTextAt(int index, const std::string& nullValue) const; // UTF-8

private:
    void CheckStatement() const;
    void CheckIndex(int index) const;
    void FinalizeQuietly() noexcept;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_bEnd = true;
    int m_columnCount = 0;
    bool m_bOwnsStatement = false;
};
