// A compiled statement for the database manager's writes.
#include "TarnSQLiteStatement.h"

#include "TarnSQLiteException.h"

#include <sqlite3.h>

#include <utility>

// Takes ownership of statement, which may be null when the SQL held no statement; the destructor
// finalizes it.
CTarnSQLiteStatement::CTarnSQLiteStatement(sqlite3* db, sqlite3_stmt* statement)
    : m_db(db), m_statement(statement)
{
}

CTarnSQLiteStatement::~CTarnSQLiteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

CTarnSQLiteStatement::CTarnSQLiteStatement(CTarnSQLiteStatement&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr))
{
}

CTarnSQLiteStatement& CTarnSQLiteStatement::operator=(CTarnSQLiteStatement&& other) noexcept
{
    if (this != &other)
    {
        // The statement held before is finalized, and any error ignored, before the other's is
        // taken over.
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void CTarnSQLiteStatement::BindValue(int index, const char* text)
{
    CheckStatement();
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away afterwards; length -1 reads up to the first zero byte.
    const int code = sqlite3_bind_text(m_statement, index, text, -1, SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, "Error binding string param");
}

void CTarnSQLiteStatement::BindValue(int index, const std::string& text)
{
    // Goes through c_str with length -1, so only the text before an embedded zero byte is bound.
    BindValue(index, text.c_str());
}

void CTarnSQLiteStatement::BindValue(int index, int value)
{
    CheckStatement();
    const int code = sqlite3_bind_int(m_statement, index, value);
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, "Error binding int param");
}

void CTarnSQLiteStatement::BindValue(int index, double value)
{
    CheckStatement();
    const int code = sqlite3_bind_double(m_statement, index, value);
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, "Error binding double param");
}

int CTarnSQLiteStatement::Execute()
{
    // The connection is checked before the statement, so a statement made without a connection
    // reports "Database not open".
    if (!m_db)
        throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError, "Database not open");
    CheckStatement();
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE)
    {
        // The count is read straight after the step completes and before the reset, and it gives
        // the rows changed by this run.
        const int changes = sqlite3_changes(m_db);
        // The reset leaves the bindings in place, so the next Execute can rebind only the values
        // that change.
        const int code = sqlite3_reset(m_statement);
        if (code != SQLITE_OK)
            throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
        return changes;
    }
    // The legacy interface's step reports only SQLITE_ERROR; the reset gives the real code. A row
    // gives a reset result of 0, which is still reported: the statement was not meant to yield one.
    const int code = sqlite3_reset(m_statement);
    throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
}

void CTarnSQLiteStatement::Reset()
{
    // A missing statement makes this a no-op rather than an error.
    if (!m_statement)
        return;
    const int code = sqlite3_reset(m_statement);
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
}

void CTarnSQLiteStatement::Finalize()
{
    if (!m_statement)
        return;
    // The pointer is cleared before finalizing, so a thrown error does not leave the destructor to
    // finalize it a second time.
    const int code = sqlite3_finalize(std::exchange(m_statement, nullptr));
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
}

void CTarnSQLiteStatement::CheckStatement() const
{
    if (!m_statement)
        throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError,
                                   "Null Virtual Machine pointer");
}
