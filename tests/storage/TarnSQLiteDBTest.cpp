/*
 * Exercises the CTarnSQLiteDB connection wrapper against a real database file. It covers how
 * QueryInteger converts a first column, which wrapper or SQLite message each failing call throws,
 * how RunSql handles a script of several statements, and what opening, reopening and a failed open
 * do to the connection. Each test gets a fresh fixture whose SetUp opens an empty test.db in its
 * own folder, so tables made in one test never reach another. Failures are compared as whole
 * message text through FailureOf. Statements and queries are obtained from the connection through
 * MakeStatement and RunQuery.
 */
#include "TarnSQLiteDB.h"

#include "SqlFormatBuffer.h"
#include "SqlRows.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class TarnSQLiteDB : public ::testing::Test
{
protected:
    // SetUp opens test.db before every test body, so each test can run SQL on db at once.
    void SetUp() override { db.OpenFile(folder.PathOf("test.db").c_str()); }

    // The folder is declared before db, so members are destroyed in reverse order and the
    // connection goes before the folder deletes its files.
    TempFolder folder;
    CTarnSQLiteDB db;
};

TEST_F(TarnSQLiteDB, QueryIntegerReadsTheFirstColumnLikeAtoi)
{
    // There are two rows, 7 and 8. The count case gives 2, and the ordered select returns the
    // smaller value, 7, from its first row.
    db.RunSql("create table t(v); insert into t values (7), (8);");
    struct Case
    {
        const char* sql;
        int value;
    };
    // The conversion reads leading digits the way atoi does. '17abc' gives 17, 'abc' and NULL give
    // 0, and 3.9 is truncated to 3 rather than rounded to 4.
    const Case cases[] = {
        {"select count(*) from t", 2},
        {"select v from t order by v", 7},
        {"select '17abc'", 17},
        {"select 'abc'", 0},
        {"select 3.9", 3},
        {"select NULL", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db.QueryInteger(c.sql), c.value);
    }
}

TEST_F(TarnSQLiteDB, QueryIntegerWithoutAValueIsTheWrappersError)
{
    struct Case
    {
        const char* sql;
        const char* text;
    };
    // Each case throws code 1000 instead of returning a value. A select whose where clause removes
    // every row and a create that yields no row are both invalid scalar queries. A comment alone
    // compiles to no statement at all, so the wrapper's missing-statement check fires instead.
    const Case cases[] = {
        {"select 1 where 0", "TARNSQLITE_ERROR[1000]: Invalid scalar query"},
        {"-- no statement", "TARNSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
        {"create table t(v)", "TARNSQLITE_ERROR[1000]: Invalid scalar query"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(FailureOf([&] { db.QueryInteger(c.sql); }), c.text);
    }
}

TEST_F(TarnSQLiteDB, SqliteFailuresCarryTheirCodeAndText)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        const char* text;
    };
    // One failure is taken from each stage of a statement's life: compiling, running a whole
    // script, and stepping a query. Each keeps SQLite's own code 1 and whatever message SQLite
    // gives.
    const Case cases[] = {
        // A failed compile carries no text: the message ends after the colon and blank.
        {"prepare", [&] { db.MakeStatement("selec 1"); }, "SQLITE_ERROR[1]: "},
        {"exec", [&] { db.RunSql("insert into missing values (1)"); },
         "SQLITE_ERROR[1]: no such table: missing"},
        {"step", [&] { db.RunQuery("select abs(-9223372036854775807 - 1)"); },
         "SQLITE_ERROR[1]: integer overflow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the step case, abs of the smallest 64-bit integer has no positive counterpart. The
        // overflow is raised only when the row is computed, so only RunQuery's first step can
        // report it.
        EXPECT_EQ(FailureOf(c.action), c.text);
    }
}

TEST_F(TarnSQLiteDB, RunSqlRunsEveryStatementAndCountsTheLastOnesChanges)
{
    // The script holds three statements. The update changes the rows holding 2 and 3, so the
    // returned 2 is that last statement's count, not the insert's 3 or a total of 5.
    EXPECT_EQ(db.RunSql("create table t(v); insert into t values (1), (2), (3);"
                        "update t set v = v + 10 where v > 1;"),
              2);
    // In the expected text, rows are separated by ';'. The value 1 was left alone by the update's
    // where clause.
    EXPECT_EQ(SqlRows(db, "select v from t order by v"), "1;12;13");
}

TEST_F(TarnSQLiteDB, AFileThatIsNotADatabaseFailsWithAnUnnamedCode)
{
    const std::string path = folder.PathOf("text.db");
    // 4096 bytes of 'x' carry no database header. SQLite rejects the file with code 26, for which
    // the exception has no name.
    const std::string text(4096, 'x');
    TempFolder::WriteBytes(path, text);

    CTarnSQLiteDB other;
    other.OpenFile(path.c_str()); // SQLite reads the file only when it first needs it
    EXPECT_EQ(FailureOf([&] { other.RunSql("select count(*) from sqlite_master"); }),
              "UNKNOWN_ERROR[26]: file is not a database");
    other.Close();
    // After Close, the file still holds exactly the 4096 'x' bytes, so the failed query did not
    // write a database over it.
    EXPECT_EQ(TempFolder::ReadBytes(path), text);
}

TEST_F(TarnSQLiteDB, AFailedOpenLeavesTheConnectionClosed)
{
    CTarnSQLiteDB other;
    // A folder that does not exist cannot hold a new file, so the open fails with SQLite's code 14
    // and its message.
    const std::string path = folder.PathOf("missing folder\\test.db");
    EXPECT_EQ(FailureOf([&] { other.OpenFile(path.c_str()); }),
              "SQLITE_CANTOPEN[14]: unable to open database file");
    EXPECT_FALSE(other.IsOpen());

    // Each operation that needs a connection throws the wrapper's own code 1000 'Database not
    // open', not an SQLite code.
    const std::function<void()> operations[] = {
        [&] { other.RunSql("select 1"); },        [&] { other.PrepareSql("select 1"); },
        [&] { other.RunQuery("select 1"); },      [&] { other.QueryInteger("select 1"); },
        [&] { other.MakeStatement("select 1"); },
    };
    for (size_t i = 0; i < std::size(operations); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(FailureOf(operations[i]), "TARNSQLITE_ERROR[1000]: Database not open");
    }
}

TEST_F(TarnSQLiteDB, OpeningAgainReplacesTheConnection)
{
    db.RunSql("create table first(v)");
    const std::string second = folder.PathOf("second.db");
    // OpenFile on an open connection moves it to second.db. The table 'first' lives only in
    // test.db, so counting it in the now-open file's sqlite_master gives 0.
    db.OpenFile(second.c_str());
    db.RunSql("create table second(v)");
    EXPECT_EQ(db.QueryInteger("select count(*) from sqlite_master where name = 'first'"), 0);
}

TEST_F(TarnSQLiteDB, TextWithQuotesAndLettersOutsideAsciiRoundTrips)
{
    // UTF-8 of: O'Brien's "Trafic" réseau — 東京 😀
    const std::string text = "O'Brien's \"Trafic\" r\xc3\xa9seau \xe2\x80\x94 "
                             "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80";
    db.RunSql("create table t(id integer, v text)");

    // The same text reaches the table twice. Row 1 gets it as a bound parameter, and row 2 gets it
    // written into the SQL itself.
    CTarnSQLiteStatement insert = db.MakeStatement("insert into t values (?, ?)");
    insert.BindValue(1, 1);
    insert.BindValue(2, text);
    insert.Execute();
    SqlFormatBuffer sql;
    // For row 2 to survive, the '%q' conversion must escape the apostrophes so that the literal
    // stays intact.
    db.RunSql(sql.Format("insert into t values (2, '%q')", text.c_str()));

    // Ordering by id makes row 1 the bound copy and row 2 the formatted one. Both must equal the
    // original bytes exactly.
    CTarnSQLiteQuery query = db.RunQuery("select v from t order by id");
    for (int id = 1; id <= 2; ++id)
    {
        SCOPED_TRACE(id);
        ASSERT_FALSE(query.IsEnd());
        EXPECT_EQ(query.GetTextAt(0, ""), text);
        query.StepRow();
    }
    // After the second StepRow there is no third row.
    EXPECT_TRUE(query.IsEnd());
}
} // namespace
