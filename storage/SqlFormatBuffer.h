// Holds the SQL text of one statement at a time, built by SQLite's own formatter; the database
// manager keeps one per operation and formats each statement into it in turn.
#pragma once

class SqlFormatBuffer
{
public:
    SqlFormatBuffer() = default;
    ~SqlFormatBuffer();

    SqlFormatBuffer(const SqlFormatBuffer&) = delete;
    SqlFormatBuffer& operator=(const SqlFormatBuffer&) = delete;

    // Replaces the text with format filled in by sqlite3_vmprintf, whose conversions include %q
    // (text with each single quote doubled, for use between quotes). Returns the new text; throws
    // CTarnSQLiteException with SQLITE_NOMEM when it cannot be allocated.
    const char* Format(const char* format, ...);
    void Clear();

    // The text; null while empty.
    const char* GetText() const { return m_text; }
    operator const char*() const { return m_text; }

private:
    char* m_text = nullptr;
};
