// One compiled SQL statement with parameters, bound and executed any number of times; made by
// CTarnSQLiteDB::MakeStatement for the database manager's writes.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Every operation throws CTarnSQLiteException.
class CTarnSQLiteStatement
{
public:
    CTarnSQLiteStatement(sqlite3* db, sqlite3_stmt* statement);
    // Finalizes the statement, ignoring any error.
    virtual ~CTarnSQLiteStatement();

    CTarnSQLiteStatement(const CTarnSQLiteStatement&) = delete;
    CTarnSQLiteStatement& operator=(const CTarnSQLiteStatement&) = delete;
    CTarnSQLiteStatement(CTarnSQLiteStatement&& other) noexcept;
    CTarnSQLiteStatement& operator=(CTarnSQLiteStatement&& other) noexcept;

    // Binds parameter index (from 1). Text is UTF-8 and copied by SQLite; null binds NULL.
    void BindValue(int index, const char* text);
    void BindValue(int index, const std::string& text);
    void BindValue(int index, int value);
    void BindValue(int index, double value);

    // Runs the statement to its end and resets it, keeping the bindings, so it can run again;
    // returns the number of rows changed. A statement that yields a row is an error.
    int Execute();
    void Reset();
    void Finalize();

private:
    void CheckStatement() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
