// The one error the database wrapper throws, with its message always shaped "name[code]: detail";
// the database manager turns it into a CTarnException for its listener.
#pragma once

#include <memory>

class CTarnSQLiteException
{
public:
    // The code of every failure that the wrapper detects itself, as opposed to SQLite's results.
    static constexpr int kWrapperError = 1000;

    // code: an SQLite result code, or kWrapperError. detail: UTF-8 text; null counts as empty.
    CTarnSQLiteException(int code, const char* detail);
    CTarnSQLiteException(const CTarnSQLiteException& other);
    CTarnSQLiteException& operator=(const CTarnSQLiteException& other);
    virtual ~CTarnSQLiteException() = default;

    int GetCode() const { return m_code; }
    // "name[code]: detail" in UTF-8; empty only when SQLite could not allocate the text.
    const char* GetText() const;

    // The name that a message gives a code: "SQLITE_BUSY" for 5, "UNKNOWN_ERROR" for codes that
    // have no name of their own.
    static const char* GetCodeName(int code);

private:
    struct Free
    {
        void operator()(char* text) const;
    };

    int m_code;
    std::unique_ptr<char, Free> m_text; // made by sqlite3_mprintf
};
