/*
 * Tests CTarnSQLiteQuery, the row cursor that RunQuery returns. It covers walking rows with
 * StepRow until IsEnd and reading typed columns with the caller's default for NULL. It also covers
 * looking columns up by exact name and refusing indexes outside the result. Finally it checks what
 * happens to the statement after a failed step, a reassignment or Release. Each test opens test.db
 * with a two-row INFO table, where row 'b' is NULL in every column but PROPERTY.
 */
#include "TarnSQLiteQuery.h"

#include "TarnSQLiteDB.h"
#include "SqlRows.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class TarnSQLiteQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.OpenFile(path.c_str());
        db.RunSql("create table INFO(PROPERTY text, VALUE text, N integer, X float);"
                  "insert into INFO values ('a', 'one', 1, 1.5), ('b', NULL, NULL, NULL);");
    }

    TempFolder folder;
    // The path is initialised from folder, which is declared first and so is built first. It is
    // kept as a member so a test can open a second connection on the same file.
    const std::string path = folder.PathOf("test.db");
    CTarnSQLiteDB db;
};

TEST_F(TarnSQLiteQuery, WalksEveryRowAndGivesTheCallersDefaultForNull)
{
    // Ordering by PROPERTY puts row 'a', with its values, first and the all-NULL row second.
    CTarnSQLiteQuery query = db.RunQuery("select VALUE, N, X from INFO order by PROPERTY");
    ASSERT_FALSE(query.IsEnd());
    EXPECT_EQ(query.GetTextAt(0, "none"), "one");
    EXPECT_EQ(query.GetIntAt(1, -1), 1);
    EXPECT_EQ(query.GetDoubleAt(2, -1), 1.5);

    query.StepRow();
    ASSERT_FALSE(query.IsEnd());
    // ColumnTypeAt gives SQLite's own type code, so a NULL column compares equal to SQLITE_NULL.
    EXPECT_EQ(query.ColumnTypeAt(0), SQLITE_NULL);
    EXPECT_EQ(query.GetTextAt(0, "none"), "none");
    EXPECT_EQ(query.GetIntAt(1, -1), -1);
    // For NULL, every getter returns the caller's default, here "none" or -1, rather than 0 or an
    // empty string.
    EXPECT_EQ(query.GetDoubleAt(2, -1), -1);

    query.StepRow();
    EXPECT_TRUE(query.IsEnd());
}

TEST_F(TarnSQLiteQuery, FindsColumnsByTheirExactName)
{
    CTarnSQLiteQuery query = db.RunQuery("select value, PROPERTY as Name from INFO");
    // A plain column takes the name it was declared with, however the query spells it.
    EXPECT_EQ(query.ColumnIndexOf("VALUE"), 0);
    EXPECT_EQ(query.ColumnIndexOf("Name"), 1);

    // Other spellings of a declared name, a column not in this select and a null pointer all throw
    // the same code 1000 error.
    const char* const missing[] = {"value", "NAME", "N", nullptr};
    for (const char* name : missing)
    {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(FailureOf([&] { query.ColumnIndexOf(name); }),
                  "TARNSQLITE_ERROR[1000]: Invalid field name requested");
    }
}

TEST_F(TarnSQLiteQuery, RefusesColumnsOutsideTheResult)
{
    CTarnSQLiteQuery query = db.RunQuery("select PROPERTY, VALUE from INFO");
    // Both sides of a two-column result are tested, -1 and 2, across the getters. All throw the
    // same index error.
    const std::function<void()> reads[] = {
        [&] { query.ColumnTypeAt(-1); }, [&] { query.ColumnTypeAt(2); },
        [&] { query.GetIntAt(2, 0); },   [&] { query.GetDoubleAt(-1, 0); },
        [&] { query.GetTextAt(2, ""); },
    };
    for (size_t i = 0; i < std::size(reads); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(FailureOf(reads[i]), "TARNSQLITE_ERROR[1000]: Invalid field index requested");
    }
}

TEST_F(TarnSQLiteQuery, AFailedStepEndsTheStatement)
{
    // The first row, 1, comes back at once. The overflow happens only when StepRow computes the
    // second row.
    CTarnSQLiteQuery query = db.RunQuery("select 1 union all select abs(-9223372036854775807 - 1)");
    ASSERT_FALSE(query.IsEnd());
    EXPECT_EQ(FailureOf([&] { query.StepRow(); }), "SQLITE_ERROR[1]: integer overflow");
    // After the failed step the query holds no statement. Later steps and reads throw the
    // wrapper's missing-statement error instead of repeating SQLite's.
    EXPECT_FALSE(query.HasStatement());
    EXPECT_EQ(FailureOf([&] { query.StepRow(); }),
              "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(FailureOf([&] { query.GetIntAt(0, 0); }),
              "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(TarnSQLiteQuery, AReassignedQueryFinalizesItsFirstStatementAndWalksTheSecond)
{
    CTarnSQLiteQuery query = db.RunQuery("select PROPERTY from INFO order by PROPERTY");
    ASSERT_FALSE(query.IsEnd()); // halfway through, the statement holds a read lock on the file

    // Assigning a new query must finalize the one it replaces, even though that query was halfway
    // through its rows.
    query = db.RunQuery("select N from INFO where N is not null");
    ASSERT_FALSE(query.IsEnd());
    EXPECT_EQ(query.GetIntAt(0, 0), 1);
    query.StepRow();
    EXPECT_TRUE(query.IsEnd());

    // Only once no statement reads the file any more can another connection write to it.
    CTarnSQLiteDB other(0);
    other.OpenFile(path.c_str());
    // Expecting empty text means the insert from the other connection must not fail.
    EXPECT_EQ(FailureOf([&] { other.RunSql("insert into INFO values ('c', 'three', 3, 3)"); }), "");
}

TEST_F(TarnSQLiteQuery, AReleasedQueryHasNoStatement)
{
    CTarnSQLiteQuery query = db.RunQuery("select PROPERTY from INFO");
    // After Release, any use throws the same missing-statement error as after a failed step.
    query.Release();
    EXPECT_FALSE(query.HasStatement());
    EXPECT_EQ(FailureOf([&] { query.ColumnIndexOf("PROPERTY"); }),
              "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}
} // namespace
