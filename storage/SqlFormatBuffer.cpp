// SQL text built with SQLite's formatter.
#include "SqlFormatBuffer.h"

#include "TarnSQLiteException.h"

#include <sqlite3.h>

#include <cstdarg>

SqlFormatBuffer::~SqlFormatBuffer()
{
    Clear();
}

const char* SqlFormatBuffer::Format(const char* format, ...)
{
    Clear();
    va_list args;
    va_start(args, format);
    m_text = sqlite3_vmprintf(format, args);
    va_end(args);
    // A null text would run as an empty statement, so a failed allocation would pass unnoticed.
    if (!m_text)
        throw CTarnSQLiteException(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
    return m_text;
}

void SqlFormatBuffer::Clear()
{
    sqlite3_free(m_text);
    m_text = nullptr;
}
