#include "DatabaseTestSupport.h"

#include "FilterFactory.h"

#include "SqlRows.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"
#include "TextConversion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// MAIN as the older layout had it: one port per filter.
const char kOlderMain[] =
    "create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32), "
    "PORT integer, CACHE integer, ENABLED integer);"
    "insert into MAIN values (1, 'Web', 100, 200, '0.0.0.0', 80, 1, 1),"
    " (2, 'Peer', 5, 6, '10.0.0.1', NULL, 0, 1), (3, 'Idle', 0, 0, '0.0.0.0', 0, 1, 0);";
const char kCurrentMain[] =
    "create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32), "
    "CACHE integer, ENABLED integer);"
    "insert into MAIN values (1, 'Web', 100, 200, '0.0.0.0', 1, 1),"
    " (2, 'Peer', 5, 6, '10.0.0.1', 0, 1), (3, 'Idle', 0, 0, '0.0.0.0', 1, 0);";
const char kMainRows[] = "1,Web,100.0,200.0,0.0.0.0,1,1;2,Peer,5.0,6.0,10.0.0.1,0,1;"
                         "3,Idle,0.0,0.0,0.0.0.0,1,0";
const char kMainColumns[] = "ID;NAME;RECV;SENT;HOST;CACHE;ENABLED";

class DatabaseManager : public ::testing::Test
{
protected:
    void SetUp() override { manager.SetListener(&listener); }

    // Builds the file to open from SQL, as an older program would have left it.
    void MakeFixture(const std::string& sql)
    {
        CTarnSQLiteDB db;
        db.OpenFile(path.c_str());
        db.RunSql(sql.c_str());
    }

    // Whether a second connection can write now, that is whether the manager left no
    // transaction open.
    bool OtherCanWrite() { return CanWriteNow(inspect); }

    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    RecordingListener listener;
    CDatabaseManager manager;
    CTarnSQLiteDB inspect{0}; // fails at once on a locked file instead of after a minute
    CFilterFactory registry;
};

TEST_F(DatabaseManager, ANewFileGetsTheSevenTablesAndTheCurrentVersion)
{
    manager.Open(path.c_str());
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(manager.GetVersion(), "2.9.0");

    inspect.OpenFile(path.c_str());
    struct Table
    {
        const char* name;
        const char* columns;
    };
    const Table tables[] = {
        {"MAIN", kMainColumns},
        {"HOSTNAMES", "HOST;NAME"},
        {"HISTORY", "ID;ID_DATE;RECV;SENT"},
        {"HOSTS", "ID;IP;RECV;SENT;UPDATED"},
        {"IP_FILTER", "ID;TYPE;IP1;IP2;ACTION"},
        {"PORT_FILTER", "ID;TYPE;PORT1;PORT2;ACTION"},
        {"INFO", "PROPERTY;VALUE"},
    };
    for (const Table& table : tables)
    {
        SCOPED_TRACE(table.name);
        const std::string sql =
            std::string("select name from pragma_table_info('") + table.name + "') order by cid";
        EXPECT_EQ(SqlRows(inspect, sql.c_str()), table.columns);
    }
    EXPECT_EQ(SqlRows(inspect, "select count(*) from sqlite_master where type = 'table'"), "7");
    EXPECT_EQ(SqlRows(inspect, "select name from sqlite_master where type = 'index' order by name"),
              SqlRows(inspect, "select 'HISTORY_ID_DATE' union select 'HOSTS_ID_IP'"));
    EXPECT_EQ(SqlRows(inspect, "select * from INFO"), "VERSION,2.9.0");
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DatabaseManager, ACurrentFileIsNotWritten)
{
    manager.Open(path.c_str());
    const std::string before = TempFolder::ReadBytes(path);

    CDatabaseManager next;
    next.SetListener(&listener);
    next.Open(path.c_str());

    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(next.GetVersion(), "2.9.0");
    EXPECT_EQ(TempFolder::ReadBytes(path), before);
}

TEST_F(DatabaseManager, AnOlderFileIsBroughtUpToDate)
{
    struct Case
    {
        const char* name;
        std::string fixture;
        const char* portRules; // ID, TYPE, PORT1, PORT2, ACTION
        const char* version;   // what the manager reports afterwards
    };
    const char* const kMigratedRules = "1,NULL,80,NULL,NULL;2,NULL,NULL,NULL,NULL;"
                                       "3,NULL,0,NULL,NULL";
    const Case cases[] = {
        {"a PORT column and no INFO", kOlderMain, kMigratedRules, "2.3.0.0"},
        {"a PORT column at version 2.3.0.0",
         std::string(kOlderMain) + "create table INFO(PROPERTY varchar(32), VALUE varchar(32));"
                                   "insert into INFO values ('VERSION', '2.3.0.0');",
         kMigratedRules, "2.3.0.0"},
        {"a PORT column and an INFO without the version",
         std::string(kOlderMain) + "create table INFO(PROPERTY varchar(32), VALUE varchar(32));",
         kMigratedRules, "2.3.0.0"},
        // Without a PORT column there is nothing to convert: only the version is written.
        {"seven columns at version 2.3.0.0",
         std::string(kCurrentMain) + "create table INFO(PROPERTY varchar(32), VALUE varchar(32));"
                                     "insert into INFO values ('VERSION', '2.3.0.0');",
         "", "2.3.0.0"},
        {"seven columns and no INFO", kCurrentMain, "", "2.9.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        const std::string casePath = caseFolder.PathOf("traffic.db");
        {
            CTarnSQLiteDB db;
            db.OpenFile(casePath.c_str());
            db.RunSql(c.fixture.c_str());
        }
        RecordingListener caseListener;
        CDatabaseManager caseManager;
        caseManager.SetListener(&caseListener);
        caseManager.Open(casePath.c_str());

        for (const ReportedError& error : caseListener.errors)
            ADD_FAILURE() << error.text;
        EXPECT_EQ(caseManager.GetVersion(), c.version);
        CTarnSQLiteDB db(0);
        db.OpenFile(casePath.c_str());
        EXPECT_EQ(SqlRows(db, "select name from pragma_table_info('MAIN') order by cid"),
                  kMainColumns);
        EXPECT_EQ(SqlRows(db, "select * from MAIN order by ID"), kMainRows);
        EXPECT_EQ(SqlRows(db, "select * from PORT_FILTER order by ID"), c.portRules);
        EXPECT_EQ(SqlRows(db, "select * from INFO"), "VERSION,2.9.0");
        EXPECT_EQ(SqlRows(db, "select count(*) from sqlite_master"), "9"); // 7 tables, 2 indexes
        EXPECT_NO_THROW(db.RunSql("begin immediate; commit;")); // no transaction left open
    }
}

TEST_F(DatabaseManager, AFailedUpgradeLeavesTheFileAsItWas)
{
    // A PORT_FILTER that refuses the converted rows makes the conversion fail after MAIN has
    // already been dropped and made again.
    const std::string strictPortFilter =
        "create table PORT_FILTER(ID integer, TYPE integer not null, PORT1 integer, "
        "PORT2 integer, ACTION integer);";
    struct Case
    {
        const char* name;
        std::string fixture;
        const char* version;
    };
    const Case cases[] = {
        {"no INFO", kOlderMain + strictPortFilter, "2.9.0"},
        {"version 2.3.0.0",
         kOlderMain + strictPortFilter +
             "create table INFO(PROPERTY varchar(32), VALUE varchar(32));"
             "insert into INFO values ('VERSION', '2.3.0.0');",
         "2.3.0.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        const std::string casePath = caseFolder.PathOf("traffic.db");
        CTarnSQLiteDB db(0);
        db.OpenFile(casePath.c_str());
        db.RunSql(c.fixture.c_str());
        const std::string before = DumpDatabase(db);

        RecordingListener caseListener;
        CDatabaseManager caseManager;
        caseManager.SetListener(&caseListener);
        caseManager.Open(casePath.c_str());

        ASSERT_EQ(caseListener.errors.size(), 1u);
        EXPECT_EQ(caseListener.errors[0].code, 19);
        EXPECT_EQ(caseListener.errors[0].text,
                  "SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: PORT_FILTER.TYPE");
        EXPECT_TRUE(caseListener.errors[0].display);
        EXPECT_EQ(caseManager.GetVersion(), c.version);
        EXPECT_FALSE(caseManager.IsOpen()); // nothing is written into a file left half checked
        EXPECT_EQ(DumpDatabase(db), before);
        EXPECT_NO_THROW(db.RunSql("begin immediate; commit;")); // no transaction left open
    }
}

TEST_F(DatabaseManager, AFileThatCannotBeOpenedLeavesTheManagerClosed)
{
    manager.Open(folder.PathOf("missing folder\\traffic.db").c_str());

    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CANTOPEN[14]: unable to open database file");
    EXPECT_EQ(listener.errors[0].code, 14);
    EXPECT_TRUE(listener.errors[0].display);
    EXPECT_FALSE(manager.IsOpen());
}

TEST_F(DatabaseManager, AFileThatIsNotADatabaseIsReportedAndLeftAlone)
{
    const std::string text = "not a database\n" + std::string(1000, '-');
    TempFolder::WriteBytes(path, text);
    manager.Open(path.c_str());

    ASSERT_EQ(listener.errors.size(), 1u);
    // SQLite finds out while compiling the first query, and a failed compile carries no text.
    EXPECT_EQ(listener.errors[0].text, "UNKNOWN_ERROR[26]: ");
    EXPECT_EQ(listener.errors[0].code, 26);
    EXPECT_TRUE(listener.errors[0].display);
    EXPECT_EQ(TempFolder::ReadBytes(path), text);
    // Closed at once: nothing the run counts is ever written into it.
    EXPECT_FALSE(manager.IsOpen());
    manager.SaveFilter(*registry.CreateNewFilter(true));
    EXPECT_EQ(listener.errors.back().text, "TARNSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ(TempFolder::ReadBytes(path), text);
}

TEST_F(DatabaseManager, AFileThatCannotTakeTheLookupIndexesOpensAllTheSame)
{
    // The indexes only speed saving up. Another program writing the file keeps them out for as
    // long as it writes, and the open neither fails nor waits for it the way a statement waits
    // for a busy file (a minute); the first save after it has finished adds them.
    {
        CDatabaseManager earlier;
        ASSERT_TRUE(earlier.Open(path.c_str()));
    }
    inspect.OpenFile(path.c_str());
    inspect.RunSql("drop index HOSTS_ID_IP; drop index HISTORY_ID_DATE;"
                   "insert into MAIN values (1, 'Web', 100, 200, '0.0.0.0', 1, 1);"
                   "begin immediate;");

    const DWORD start = GetTickCount();
    EXPECT_TRUE(manager.Open(path.c_str()));
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_TRUE(listener.errors.empty()) << listener.errors[0].text;
    inspect.RunSql("commit");
    EXPECT_EQ(SqlRows(inspect, "select count(*) from sqlite_master where type = 'index'"), "0");

    CFilterFactory filters;
    EXPECT_TRUE(manager.LoadFilters(filters));
    ASSERT_EQ(filters.GetCount(), 1);
    manager.SaveAll(filters);
    EXPECT_TRUE(listener.errors.empty()) << listener.errors[0].text;
    inspect.OpenFile(path.c_str()); // reads the schema the save changed
    EXPECT_EQ(SqlRows(inspect, "select name from sqlite_master where type = 'index' order by name"),
              "HISTORY_ID_DATE;HOSTS_ID_IP");
}

TEST_F(DatabaseManager, WithoutAListenerFailuresAreDroppedNotKept)
{
    CDatabaseManager silent;
    EXPECT_FALSE(silent.Open(folder.PathOf("missing folder\\traffic.db").c_str()));
    EXPECT_FALSE(silent.IsOpen());
    CFilterFactory filters;
    EXPECT_FALSE(silent.LoadFilters(filters));
    silent.FlushHostNames();

    // A listener set afterwards hears of its own failures only, not of those before it.
    silent.SetListener(&listener);
    EXPECT_TRUE(listener.errors.empty());
    silent.DeleteFilter(1);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "TARNSQLITE_ERROR[1000]: Database not open");
}
} // namespace
