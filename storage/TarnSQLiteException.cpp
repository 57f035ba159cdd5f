// The database wrapper's exception and the names of SQLite's primary result codes.
#include "TarnSQLiteException.h"

#include <sqlite3.h>

void CTarnSQLiteException::Free::operator()(char* text) const
{
    // sqlite3_free accepts null, so an exception whose text could not be allocated frees nothing.
    sqlite3_free(text);
}

// The detail is formatted into a new text at once, so the caller's buffer may be freed after this.
// For example, (5, "database is locked") gives "SQLITE_BUSY[5]: database is locked", and
// (kWrapperError, null) gives "TARNSQLITE_ERROR[1000]: ".
CTarnSQLiteException::CTarnSQLiteException(int code, const char* detail)
    : m_code(code),
      m_text(sqlite3_mprintf("%s[%d]: %s", GetCodeName(code), code, detail ? detail : ""))
{
}

// Each copy formats a text of its own, because the unique_ptr cannot share one; throwing by value
// makes such copies.
CTarnSQLiteException::CTarnSQLiteException(const CTarnSQLiteException& other)
    : m_code(other.m_code), m_text(sqlite3_mprintf("%s", other.GetText()))
{
}

CTarnSQLiteException& CTarnSQLiteException::operator=(const CTarnSQLiteException& other)
{
    // Self-assignment is skipped, which leaves the code and text as they are.
    if (this != &other)
    {
        m_code = other.m_code;
        m_text.reset(sqlite3_mprintf("%s", other.GetText()));
    }
    return *this;
}

const char* CTarnSQLiteException::GetText() const
{
    return m_text ? m_text.get() : "";
}

const char* CTarnSQLiteException::GetCodeName(int code)
{
    // Indexed by code: the primary result codes 0 to 25, which are the ones a message names.
    static const char* const kNames[] = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
        "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE",
    };
    // Codes 0 to 25 are looked up in the table. Extended result codes, such as 266, reach the
    // switch, and because it names only 100, 101 and kWrapperError, they come out as
    // UNKNOWN_ERROR.
    if (code >= 0 && code < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[code];
    switch (code)
    {
    case 100:
        return "SQLITE_ROW";
    case 101:
        return "SQLITE_DONE";
    case kWrapperError:
        return "TARNSQLITE_ERROR";
    default:
        return "UNKNOWN_ERROR";
    }
}
