// The result set of a SELECT.
#include "TarnSQLiteQuery.h"

#include "TarnSQLiteException.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace
{
// Marked noreturn so that callers such as ColumnIndexOf need no return statement after it.
[[noreturn]] void ThrowWrapperError(const char* detail)
{
    throw CTarnSQLiteException(CTarnSQLiteException::kWrapperError, detail);
}
} // namespace

// The column count is read once, here; a null statement gives 0, so every later index check fails.
CTarnSQLiteQuery::CTarnSQLiteQuery(sqlite3* db, sqlite3_stmt* statement, bool end,
                                   bool ownsStatement)
    : m_db(db), m_statement(statement), m_bEnd(end),
      m_columnCount(statement ? sqlite3_column_count(statement) : 0),
      m_bOwnsStatement(ownsStatement)
{
}

CTarnSQLiteQuery::~CTarnSQLiteQuery()
{
    FinalizeQuietly();
}

// The members start at their defaults, so the assignment's FinalizeQuietly finds no statement and
// finalizes nothing.
CTarnSQLiteQuery::CTarnSQLiteQuery(CTarnSQLiteQuery&& other) noexcept
{
    *this = std::move(other);
}

CTarnSQLiteQuery& CTarnSQLiteQuery::operator=(CTarnSQLiteQuery&& other) noexcept
{
    if (this != &other)
    {
        FinalizeQuietly();
        m_db = other.m_db;
        // The other query is left without a statement, so its destructor will not finalize the one
        // this query now holds.
        m_statement = std::exchange(other.m_statement, nullptr);
        m_bEnd = other.m_bEnd;
        m_columnCount = other.m_columnCount;
        m_bOwnsStatement = other.m_bOwnsStatement;
    }
    return *this;
}

void CTarnSQLiteQuery::StepRow()
{
    CheckStatement();
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE)
    {
        // m_bEnd only ever goes from false to true here; a row leaves it unchanged.
        m_bEnd = true;
        return;
    }
    if (result == SQLITE_ROW)
        return;
    // The legacy interface's step reports only SQLITE_ERROR; finalizing gives the real code.
    const int code = sqlite3_finalize(std::exchange(m_statement, nullptr));
    throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
}

void CTarnSQLiteQuery::Release()
{
    // A statement the query does not own is left alone and stays attached.
    if (!m_statement || !m_bOwnsStatement)
        return;
    // The pointer is cleared before finalizing, so even when finalize reports an error the
    // destructor will not finalize it again.
    const int code = sqlite3_finalize(std::exchange(m_statement, nullptr));
    if (code != SQLITE_OK)
        throw CTarnSQLiteException(code, sqlite3_errmsg(m_db));
}

int CTarnSQLiteQuery::ColumnIndexOf(const char* name) const
{
    CheckStatement();
    // A null name skips the search and goes straight to the throw.
    if (name)
    {
        // A linear search in column order, so when two columns share a name the first one wins.
        for (int i = 0; i < m_columnCount; ++i)
        {
            const char* columnName = sqlite3_column_name(m_statement, i);
            if (columnName && std::strcmp(columnName, name) == 0)
                return i;
        }
    }
    ThrowWrapperError("Invalid field name requested");
}

int CTarnSQLiteQuery::ColumnTypeAt(int index) const
{
    CheckStatement();
    CheckIndex(index);
    return sqlite3_column_type(m_statement, index);
}

int CTarnSQLiteQuery::GetIntAt(int index, int nullValue) const
{
    // The type is checked first because sqlite3_column_int would return 0 for NULL, which could
    // not be told apart from a stored 0.
    if (ColumnTypeAt(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int(m_statement, index);
}

double CTarnSQLiteQuery::GetDoubleAt(int index, double nullValue) const
{
    if (ColumnTypeAt(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_double(m_statement, index);
}

std::string CTarnSQLiteQuery::GetTextAt(int index, const std::string& nullValue) const
{
    if (ColumnTypeAt(index) == SQLITE_NULL)
        return nullValue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    // sqlite3_column_text can still return null when it cannot allocate the converted text;
    // nullValue stands in then.
    if (!text)
        return nullValue;
    // The length is read after the text has been fetched, so it measures the converted text, and
    // any embedded zero bytes are kept.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, index)));
}

void CTarnSQLiteQuery::CheckStatement() const
{
    if (!m_statement)
        ThrowWrapperError("Null Virtual Machine pointer");
}

void CTarnSQLiteQuery::CheckIndex(int index) const
{
    // With 3 columns, 0 to 2 pass, while 3 or -1 throw.
    if (index < 0 || index >= m_columnCount)
        ThrowWrapperError("Invalid field index requested");
}

void CTarnSQLiteQuery::FinalizeQuietly() noexcept
{
    // A statement the query does not own is only forgotten here, never finalized.
    if (m_statement && m_bOwnsStatement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}
