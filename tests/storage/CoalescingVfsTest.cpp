#include "CoalescingVfs.h"

#include "SqlRows.h"
#include "TarnSQLiteDB.h"
#include "TempFolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// A connection of the test's own through the layer, so that the test can shrink its page cache.
class Connection
{
public:
    explicit Connection(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        CoalescingVfsName());
    }
    ~Connection() { sqlite3_close(m_db); }

    int Run(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* Get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Rows big enough that a few thousand of them fill many pages.
const char kFill[] =
    "create table T(N integer, PAD blob);"
    "with recursive C(N) as (select 1 union all select N + 1 from C where N < 3000)"
    " insert into T select N, zeroblob(500) from C;";

TEST(CoalescingVfs, ConnectionsOpenTheirFilesThroughIt)
{
    TempFolder folder;
    CTarnSQLiteDB db;
    db.OpenFile(folder.PathOf("traffic.db").c_str());
    ASSERT_NE(CoalescingVfsName(), nullptr);

    Connection connection(folder.PathOf("traffic.db"));
    char* name = nullptr;
    ASSERT_EQ(sqlite3_file_control(connection.Get(), "main", SQLITE_FCNTL_VFSNAME, &name),
              SQLITE_OK);
    EXPECT_NE(std::string(name).find(CoalescingVfsName()), std::string::npos) << name;
    sqlite3_free(name);
}

TEST(CoalescingVfs, AFileWrittenAndReadBackInOneTransactionStaysWhole)
{
    // A page cache far smaller than the transaction: SQLite writes pages out before the commit
    // and reads them back, between writes the layer still holds.
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    {
        Connection connection(path);
        ASSERT_EQ(connection.Run("pragma cache_size = 10;"), SQLITE_OK);
        ASSERT_EQ(connection.Run(kFill), SQLITE_OK);
        ASSERT_EQ(connection.Run("begin; update T set N = N + 1000000 where N % 3 = 0;"
                                 " delete from T where N % 7 = 0; commit;"),
                  SQLITE_OK);
    }
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    EXPECT_EQ(SqlRows(db, "pragma integrity_check"), "ok");
    EXPECT_EQ(SqlRows(db, "select count(*), sum(N >= 1000000) from T"), "2571,857");
}

TEST(CoalescingVfs, ARolledBackTransactionLeavesTheFileAsItWas)
{
    // The rollback reads the journal back, much of which the layer has not handed on yet.
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    Connection connection(path);
    ASSERT_EQ(connection.Run(kFill), SQLITE_OK);
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    const std::string before = DumpDatabase(db);

    for (const char* cacheSize : {"pragma cache_size = 10;", "pragma cache_size = -16000;"})
    {
        SCOPED_TRACE(cacheSize);
        ASSERT_EQ(connection.Run(cacheSize), SQLITE_OK);
        ASSERT_EQ(connection.Run("begin; update T set PAD = zeroblob(600);"
                                 " insert into T select N + 5000, PAD from T; rollback;"),
                  SQLITE_OK);
        EXPECT_EQ(DumpDatabase(db), before);
        EXPECT_EQ(SqlRows(db, "pragma integrity_check"), "ok");
    }
}
} // namespace
