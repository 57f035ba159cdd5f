/*
 * Tests CTarnSQLiteStatement, the prepared statement from MakeStatement. It covers binding ints,
 * doubles and strings by parameter number starting at 1, Execute returning the count of changed
 * rows, Reset between runs, and Finalize. It also checks that a constraint failure leaves the
 * statement usable, that a bind outside the parameters names the value's type, and that use after
 * Finalize is refused. Each test starts with an empty table t whose id is unique.
 */
#include "TarnSQLiteStatement.h"

#include "SqlRows.h"
#include "TarnSQLiteDB.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class TarnSQLiteStatement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.OpenFile(folder.PathOf("test.db").c_str());
        db.RunSql("create table t(id integer unique, name text, bytes float)");
    }

    TempFolder folder;
    CTarnSQLiteDB db;
};

TEST_F(TarnSQLiteStatement, BindExecuteAndResetWriteOneRowEach)
{
    CTarnSQLiteStatement insert = db.MakeStatement("insert into t values (?, ?, ?)");
    // Parameters are numbered from 1, matching the three '?' in order.
    insert.BindValue(1, 1);
    insert.BindValue(2, "first");
    insert.BindValue(3, 1.5);
    EXPECT_EQ(insert.Execute(), 1);
    // Reset lets the same compiled statement run again with new values.
    insert.Reset();
    insert.BindValue(1, 2);
    insert.BindValue(2, std::string("second"));
    // The bytes column is float, so 12345.0 reads back as '12345.0'. The value 1.5 stays 1.5.
    insert.BindValue(3, 12345.0);
    EXPECT_EQ(insert.Execute(), 1);
    insert.Reset();
    insert.Finalize();

    // In the expected text, columns are joined by ',' and rows by ';'.
    EXPECT_EQ(SqlRows(db, "select id, name, bytes from t order by id"),
              "1,first,1.5;2,second,12345.0");
}

TEST_F(TarnSQLiteStatement, AFailedExecutionKeepsTheStatementForTheNextValues)
{
    CTarnSQLiteStatement insert = db.MakeStatement("insert into t (id) values (?)");
    insert.BindValue(1, 7);
    insert.Execute();
    // Running again with the same id, 7, breaks the unique constraint. The message carries
    // SQLite's code 19 and the failing column.
    EXPECT_EQ(FailureOf([&] { insert.Execute(); }),
              "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id");
    // No Reset comes between the failure and the next run. The statement still takes a new value
    // and inserts 8.
    insert.BindValue(1, 8);
    EXPECT_EQ(insert.Execute(), 1);
    EXPECT_EQ(SqlRows(db, "select id from t order by id"), "7;8");
}

TEST_F(TarnSQLiteStatement, AnUpdateThatFindsNoRowChangesNothing)
{
    CTarnSQLiteStatement update = db.MakeStatement("update t set name = ? where id = ?");
    update.BindValue(1, "x");
    update.BindValue(2, 99);
    // No row has id 99, so Execute reports 0 changed rows rather than throwing.
    EXPECT_EQ(update.Execute(), 0);
}

TEST_F(TarnSQLiteStatement, BindingOutsideTheParametersNamesTheValuesType)
{
    CTarnSQLiteStatement insert = db.MakeStatement("insert into t (id) values (?)");
    struct Case
    {
        std::function<void()> bind;
        const char* text;
    };
    // Numbers 0 and 2 lie outside the single parameter. Each call fails with SQLite's code 25, and
    // the message names which overload was called.
    const Case cases[] = {
        {[&] { insert.BindValue(2, "x"); }, "SQLITE_RANGE[25]: Error binding string param"},
        {[&] { insert.BindValue(0, 1); }, "SQLITE_RANGE[25]: Error binding int param"},
        {[&] { insert.BindValue(2, 1.0); }, "SQLITE_RANGE[25]: Error binding double param"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FailureOf(c.bind), c.text);
    }
}

TEST_F(TarnSQLiteStatement, AFinalizedStatementCannotRun)
{
    CTarnSQLiteStatement insert = db.MakeStatement("insert into t (id) values (1)");
    insert.Finalize();
    // After Finalize, both running and binding throw the wrapper's missing-statement error.
    EXPECT_EQ(FailureOf([&] { insert.Execute(); }),
              "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(FailureOf([&] { insert.BindValue(1, 1); }),
              "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}
} // namespace
