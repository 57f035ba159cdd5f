/*
 * Checks how CTarnSQLiteException builds its text: a code name, the number in brackets, a colon, a
 * blank and the detail. The cases name codes 0, 1, 5, 14, 25, 100, 101 and 1000, and give
 * UNKNOWN_ERROR for 26, 99, 102, 999, 1001 and -1. A null detail leaves nothing after the colon
 * and blank.
 */
#include "TarnSQLiteException.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(TarnSQLiteException, NamesTheCodeInEveryMessage)
{
    struct Case
    {
        int code;
        const char* detail;
        const char* text;
    };
    // Numbers such as 99, 102, 999 and 1001 sit right beside named codes. They show that naming
    // matches exact values, not ranges.
    const Case cases[] = {
        {0, "not an error", "SQLITE_OK[0]: not an error"},
        {5, "database is locked", "SQLITE_BUSY[5]: database is locked"},
        {25, "x", "SQLITE_RANGE[25]: x"},
        {26, "file is not a database", "UNKNOWN_ERROR[26]: file is not a database"},
        {99, "x", "UNKNOWN_ERROR[99]: x"},
        {100, "x", "SQLITE_ROW[100]: x"},
        {101, "x", "SQLITE_DONE[101]: x"},
        {102, "x", "UNKNOWN_ERROR[102]: x"},
        {999, "x", "UNKNOWN_ERROR[999]: x"},
        {1000, "Invalid scalar query", "TARNSQLITE_ERROR[1000]: Invalid scalar query"},
        {1001, "x", "UNKNOWN_ERROR[1001]: x"},
        {-1, "x", "UNKNOWN_ERROR[-1]: x"},
        {1, nullptr, "SQLITE_ERROR[1]: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const CTarnSQLiteException error(c.code, c.detail);
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_STREQ(error.GetText(), c.text);
    }
}

TEST(TarnSQLiteException, CopiesOwnTheirMessage)
{
    // The original lives on the heap and is reset before any check. A copy or assignment that only
    // pointed at the original's text would then have nothing valid to read.
    auto original = std::make_unique<CTarnSQLiteException>(14, "unable to open database file");
    const CTarnSQLiteException copy(*original);
    CTarnSQLiteException assigned(1, "other");
    assigned = *original;
    original.reset();

    EXPECT_EQ(copy.GetCode(), 14);
    EXPECT_STREQ(copy.GetText(), "SQLITE_CANTOPEN[14]: unable to open database file");
    EXPECT_EQ(assigned.GetCode(), 14);
    EXPECT_STREQ(assigned.GetText(), "SQLITE_CANTOPEN[14]: unable to open database file");
}
} // namespace
