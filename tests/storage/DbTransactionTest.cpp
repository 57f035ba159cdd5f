#include "DbTransaction.h"

#include "SqlRows.h"
#include "TarnSQLiteDB.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DbTransaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.OpenFile(path.c_str());
        other.OpenFile(path.c_str());
        db.RunSql("create table t(v integer)");
    }

    // Whether a second connection can write now, that is whether db holds no transaction open.
    bool OtherCanWrite() { return CanWriteNow(other); }

    TempFolder folder;
    const std::string path = folder.PathOf("test.db");
    CTarnSQLiteDB db;
    CTarnSQLiteDB other{0}; // a busy file fails at once instead of after a minute
};

TEST_F(DbTransaction, CommittedWritesAreSeenByOtherConnections)
{
    {
        CDbTransaction transaction(db);
        db.RunSql("insert into t values (1)");
        EXPECT_FALSE(OtherCanWrite());
        transaction.Commit();
    }
    EXPECT_EQ(SqlRows(other, "select v from t"), "1");
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DbTransaction, AFailureBeforeTheCommitRollsBack)
{
    try
    {
        CDbTransaction transaction(db);
        db.RunSql("insert into t values (1)");
        db.RunSql("insert into missing values (2)");
        transaction.Commit();
        FAIL() << "the insert into a missing table succeeded";
    }
    catch (const CTarnSQLiteException&)
    {
    }
    EXPECT_TRUE(OtherCanWrite());
    EXPECT_EQ(SqlRows(db, "select count(*) from t"), "0");
    CDbTransaction next(db); // would fail inside a transaction left open
    next.Commit();
}

TEST_F(DbTransaction, AFailedCommitIsRolledBack)
{
    // A deferred foreign key is checked only at COMMIT, and SQLite keeps the transaction open
    // when that check fails.
    db.RunSql("pragma foreign_keys = on;"
              "create table parent(id integer primary key);"
              "create table child(parent references parent(id) deferrable initially deferred);");
    {
        CDbTransaction transaction(db);
        db.RunSql("insert into child values (5)");
        try
        {
            transaction.Commit();
            FAIL() << "a commit with a missing parent succeeded";
        }
        catch (const CTarnSQLiteException& error)
        {
            EXPECT_EQ(error.GetCode(), 19);
        }
        EXPECT_TRUE(OtherCanWrite());
    }
    EXPECT_EQ(SqlRows(db, "select count(*) from child"), "0");
    CDbTransaction next(db);
    next.Commit();
}
} // namespace
