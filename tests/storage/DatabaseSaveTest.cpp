/*
 * Tests how CDatabaseManager writes filters, rules, days and hosts into the file, and how each
 * record's stored and modified marks follow what reached the file. The DatabaseSave fixture opens
 * a manager on a temporary file, plus a second connection, inspect, that reads rows and injects
 * faults. FaultTriggers adds a FAULTS table and triggers that raise ABORT or ROLLBACK on chosen
 * writes. InstallFaults then reopens the manager so its statements see the new schema. Tests count
 * hosts and days the way counting does, save, and compare the rows and marks. Threads whose reader
 * transaction holds a save at its COMMIT check that the filter's lock is free while rows are
 * written.
 */
#include "DatabaseTestSupport.h"

#include "DbTime.h"
#include "FilterFactory.h"
#include "SqlFormatBuffer.h"
#include "SqlRows.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"
#include "TextConversion.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
uint32_t Address(const char* dotted)
{
    // Returns the address in network byte order, the form filters hold.
    return inet_addr(dotted);
}

std::string Dotted(uint32_t address)
{
    in_addr value;
    value.s_addr = address;
    // inet_ntoa returns a shared static buffer, so its text is copied into the string at once.
    return inet_ntoa(value);
}

// A whole number of bytes as the file shows a float column.
std::string WholeText(double value)
{
    // Truncates, so it matches the file's text only for whole numbers. Every value these tests
    // pass to it is whole, for example 30 giving "30.0".
    return std::to_string(static_cast<long long>(value)) + ".0";
}

bool FileExists(const std::string& utf8Path)
{
    // The UTF-8 path is widened for the wide API. Any attribute result except
    // INVALID_FILE_ATTRIBUTES means the path exists.
    return GetFileAttributesW(FromUtf8(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The faults a test can switch on: triggers that make one kind of write fail while a row of
// FAULTS names it ("HOSTS insert"). KIND is the RAISE action: ABORT ends the statement and
// leaves the transaction to its owner, ROLLBACK ends the whole transaction inside SQLite. ID
// limits a fault to one filter and KEY to one row (the host's IP, the day's ID_DATE, a rule's
// PORT1); NULL matches every one.
std::string FaultTriggers()
{
    struct Table
    {
        const char* name;
        const char* key;
    };
    // Each table's key expression is compared with FAULTS.KEY, which SetFault writes as quoted
    // text. PORT1 is cast to text so that a key of '8080' can equal the integer port.
    const Table tables[] = {{"MAIN", "NEW.NAME"},
                            {"HOSTS", "NEW.IP"},
                            {"HISTORY", "NEW.ID_DATE"},
                            {"PORT_FILTER", "cast(NEW.PORT1 as text)"}};
    // KEY has no declared type, so each value keeps the type it was inserted with.
    std::string sql = "create table FAULTS(TARGET text, KIND text, ID integer, KEY);";
    SqlFormatBuffer format;
    for (const Table& table : tables)
        for (const char* event : {"insert", "update"})
            for (const char* kind : {"ABORT", "ROLLBACK"})
                sql += format.Format(
                    "create trigger %s_%s_%s before %s on %s when exists (select 1 from FAULTS "
                    "where TARGET = '%s %s' and KIND = '%s' and ifnull(ID, NEW.ID) = NEW.ID "
                    "and ifnull(KEY, %s) = %s) begin select raise(%s, 'injected'); end;",
                    table.name, event, kind, event, table.name, table.name, event, kind, table.key,
                    table.key, kind);
    return sql;
}

class DatabaseSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.SetListener(&listener);
        manager.Open(path.c_str());
        // An ASSERT in SetUp ends the test here, so no test body runs against an unopened file.
        ASSERT_TRUE(manager.IsOpen());
        // inspect opens only after the manager has opened the file.
        inspect.OpenFile(path.c_str());
    }

    CFilter& AddFilter(int id, const char* name)
    {
        // Built through CreateFilter rather than CreateNewFilter, so the test chooses the ID.
        std::unique_ptr<Filter> made = registry.CreateFilter();
        auto& filter = static_cast<CFilter&>(*made);
        filter.SetId(id);
        filter.SetName(name);
        filter.SetEnabled(true);
        // Moving the unique_ptr leaves the object where it is. The reference taken above stays
        // valid while the registry holds the filter.
        registry.AddFilter(std::move(made));
        return filter;
    }

    // A host record as counting leaves it: modified, with its totals and last packet time.
    static IFilterHost& CountHost(Filter& filter, const char* dotted, double received, double sent,
                                  int64_t time)
    {
        const uint32_t address = Address(dotted);
        // An existing record is found and added to, so two counts of 10 leave a total of 20.
        IFilterHost* host = static_cast<CFilter&>(filter).GetHosts().Find(address);
        if (!host)
            host = filter.AddHost(address);
        host->SetIp(address);
        host->SetReceived(host->GetReceived() + received);
        host->SetSent(host->GetSent() + sent);
        host->SetLastUpdate(time);
        host->SetFilter(&filter);
        return *host;
    }

    static void CountDay(Filter& filter, int64_t time, double received, double sent)
    {
        // AddTraffic places the bytes on the day of `time`. Two times on the same local date add
        // to one day.
        static_cast<CFilter&>(filter).GetHistory().AddTraffic(received, sent, time);
    }

    // Statements compiled through the wrapper fail once with SQLITE_SCHEMA after another
    // connection changed the schema, so the manager opens the file again to read the new one.
    void InstallFaults()
    {
        inspect.RunSql(FaultTriggers().c_str());
        manager.Open(path.c_str());
    }

    // id 0: every filter; key null: every row.
    void SetFault(const char* target, const char* kind, int id = 0, const char* key = nullptr)
    {
        SqlFormatBuffer sql;
        // An id of 0 writes SQL NULL, which the triggers' ifnull turns into a match for every
        // filter.
        inspect.RunSql(sql.Format("insert into FAULTS values (%Q, %Q, %s, %Q)", target, kind,
                                  id ? std::to_string(id).c_str() : "NULL", key));
    }

    void ClearFaults() { inspect.RunSql("delete from FAULTS"); }

    // A query compiled through the wrapper fails once with SQLITE_SCHEMA after another
    // connection changed the schema; the second try reads the new schema.
    std::string Rows(const char* sql)
    {
        try
        {
            return SqlRows(inspect, sql);
        }
        catch (const CTarnSQLiteException& error)
        {
            // Code 17 is SQLITE_SCHEMA. Any other failure is rethrown, and the query is retried
            // only once.
            if (error.GetCode() != 17)
                throw;
        }
        return SqlRows(inspect, sql);
    }

    // Whether a second connection can write now, that is whether the manager left no
    // transaction open.
    bool OtherCanWrite() { return CanWriteNow(inspect); }

    void ExpectNoErrors()
    {
        // Each error becomes its own failure with its text. Clearing the list lets the next check
        // start empty.
        for (const ReportedError& error : listener.errors)
            ADD_FAILURE() << error.text;
        listener.errors.clear();
    }

    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    RecordingListener listener;
    CDatabaseManager manager;
    CFilterFactory registry;
    CTarnSQLiteDB inspect{0}; // fails at once on a locked file instead of after a minute
};

TEST_F(DatabaseSave, ANewFilterIsInsertedAndTheNextSaveUpdatesTheSameRow)
{
    // UTF-8 bytes and a single quote check that the name is bound as text and not broken by
    // quoting.
    CFilter& filter = AddFilter(3, "Web r\xc3\xa9seau 'quoted'");
    filter.SetReceived(100);
    filter.SetSent(200);

    manager.SaveFilter(filter);
    EXPECT_TRUE(filter.IsStored());
    EXPECT_EQ(Rows("select * from MAIN"), "3,Web r\xc3\xa9seau 'quoted',100.0,200.0,0.0.0.0,1,1");

    filter.SetName("Web");
    // 1e12 + 0.5 checks that the filter's total keeps its fraction, unlike a day's bytes.
    filter.SetReceived(1e12 + 0.5);
    filter.SetSent(250);
    filter.SetEnabled(false);
    filter.SetStoreHosts(false);
    manager.SaveFilter(filter);

    // One row with the new values shows the second save updated the first row rather than adding
    // one.
    EXPECT_EQ(Rows("select * from MAIN"), "3,Web,1000000000000.5,250.0,0.0.0.0,0,0");
    ExpectNoErrors();
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DatabaseSave, TheHostColumnNamesTheFiltersHost)
{
    struct Case
    {
        const char* name;
        int hostType;
        const char* address;
        std::vector<uint8_t> mac;
        const char* host;
    };
    // The MAC appears in the file as dashed upper-case hex. The address is written only for a
    // custom-address filter.
    const std::vector<uint8_t> mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const Case cases[] = {
        {"this computer", Filter::kMyComputer, "10.1.2.3", mac, "0.0.0.0"},
        {"a custom address", Filter::kCustomIp, "10.1.2.3", mac, "10.1.2.3"},
        {"a custom address of 0", Filter::kCustomIp, "0.0.0.0", {}, "0.0.0.0"},
        {"a custom MAC address", Filter::kCustomMac, "255.255.255.255", mac, "00-1A-2B-3C-4D-5E"},
    };
    // Each case gets its own filter ID, so each query reads only its own row.
    int id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilter& filter = AddFilter(++id, c.name);
        filter.SetHostType(c.hostType);
        filter.SetIp(Address(c.address));
        filter.SetMac(c.mac);
        manager.SaveFilter(filter);
        SqlFormatBuffer sql;
        EXPECT_EQ(Rows(sql.Format("select HOST from MAIN where ID = %d", id)), c.host);
    }
    ExpectNoErrors();
}

TEST_F(DatabaseSave, RulesAreWrittenInRuleOrderWithPortsInHostOrder)
{
    CFilter& filter = AddFilter(5, "Rules");
    struct PortRule
    {
        int type;
        uint16_t port1;
        uint16_t port2;
        int action;
    };
    // 256 is 0x0100 and 1024 is 0x0400, so a port left in network byte order would read back as
    // another number. This shows the ports are written in host order.
    const PortRule ports[] = {{0, 443, 0, 1}, {1, 1024, 65535, 0}, {0, 1, 0, 1}, {0, 256, 0, 0}};
    for (const PortRule& p : ports)
    {
        std::unique_ptr<IFilterParamPort> rule = filter.CreateParamPort();
        rule->SetType(p.type);
        rule->SetPort1(htons(p.port1));
        rule->SetPort2(htons(p.port2));
        rule->SetAction(p.action);
        filter.AddParamPort(std::move(rule));
    }
    struct IpRule
    {
        int type;
        const char* ip1;
        const char* ip2;
        int action;
    };
    const IpRule ips[] = {{0, "192.168.1.10", "0.0.0.0", 1},
                          {2, "10.0.0.0", "255.0.0.0", 0},
                          {1, "172.16.0.1", "172.16.0.200", 1}};
    for (const IpRule& r : ips)
    {
        std::unique_ptr<IFilterParamIp> rule = filter.CreateParamIp();
        rule->SetType(r.type);
        rule->SetIp1(Address(r.ip1));
        rule->SetIp2(Address(r.ip2));
        rule->SetAction(r.action);
        filter.AddParamIp(std::move(rule));
    }

    // Ports are saved before IP rules, showing the two tables are written independently of call
    // order.
    manager.SavePortParams(filter);
    manager.SaveIpParams(filter);

    // rowid order is insertion order, so the rows must follow the rule order.
    EXPECT_EQ(Rows("select * from PORT_FILTER order by rowid"),
              "5,0,443,0,1;5,1,1024,65535,0;5,0,1,0,1;5,0,256,0,0");
    EXPECT_EQ(Rows("select * from IP_FILTER order by rowid"),
              "5,0,192.168.1.10,0.0.0.0,1;5,2,10.0.0.0,255.0.0.0,0;"
              "5,1,172.16.0.1,172.16.0.200,1");
    ExpectNoErrors();
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DatabaseSave, SavingRulesAgainReplacesOnlyThatFiltersRows)
{
    CFilter& kept = AddFilter(1, "Kept");
    CFilter& edited = AddFilter(2, "Edited");
    for (CFilter* filter : {&kept, &edited})
        for (uint16_t port : {80, 443})
        {
            std::unique_ptr<IFilterParamPort> rule = filter->CreateParamPort();
            rule->SetType(0);
            rule->SetPort1(htons(port));
            rule->SetAction(1);
            filter->AddParamPort(std::move(rule));
        }
    manager.SavePortParams(kept);
    manager.SavePortParams(edited);

    edited.ClearParamsPort();
    std::unique_ptr<IFilterParamPort> rule = edited.CreateParamPort();
    rule->SetType(0);
    rule->SetPort1(htons(53));
    rule->SetAction(0);
    edited.AddParamPort(std::move(rule));
    // Only the edited filter's rows are replaced. The kept filter's two rules stay.
    manager.SavePortParams(edited);
    EXPECT_EQ(Rows("select ID, PORT1, ACTION from PORT_FILTER order by ID, rowid"),
              "1,80,1;1,443,1;2,53,0");

    edited.ClearParamsPort();
    // Saving an empty rule list removes that filter's rows. Saving IP rules for a filter that has
    // none leaves IP_FILTER empty.
    manager.SavePortParams(edited);
    manager.SaveIpParams(edited);
    EXPECT_EQ(Rows("select ID, PORT1 from PORT_FILTER order by ID, rowid"), "1,80;1,443");
    EXPECT_EQ(Rows("select count(*) from IP_FILTER"), "0");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, ADayIsWrittenAsWholeBytesOnItsLocalDate)
{
    struct Case
    {
        const char* date;
        double received;
        double sent;
        const char* row; // ID_DATE, RECV, SENT, and whether RECV has a fraction
    };
    // Bytes are rounded to the nearest whole number: 12345.4 gives 12345 and 99.5 gives 100. The
    // leap day and 1e12 check the date and a large value.
    const Case cases[] = {
        {"2014-03-05", 12345, 0, "2014-03-05,12345.0,0.0,0"},
        {"2014-03-06", 12345.4, 99.5, "2014-03-06,12345.0,100.0,0"},
        {"2020-02-29", 1e12, 3, "2020-02-29,1000000000000.0,3.0,0"},
    };
    int id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.date);
        CFilter& filter = AddFilter(++id, c.date);
        const int64_t day = ParseDbTime(c.date, false);
        IFilterHistory* item = filter.AddHistoryItem(day);
        item->SetReceived(c.received);
        item->SetSent(c.sent);

        manager.SaveHistory(filter);

        EXPECT_TRUE(item->IsStored());
        EXPECT_FALSE(item->IsModified());
        SqlFormatBuffer sql;
        // The fourth column is 0 when RECV has no fraction.
        EXPECT_EQ(Rows(sql.Format("select ID_DATE, RECV, SENT, RECV <> round(RECV) from HISTORY "
                                  "where ID = %d",
                                  id)),
                  c.row);
    }
    ExpectNoErrors();
}

TEST_F(DatabaseSave, AStoredDayIsWrittenAgainOnlyOnceItChanges)
{
    CFilter& filter = AddFilter(1, "Days");
    const int64_t day = ParseDbTime("2014-03-05", false);
    // An hour into the day still falls on the same date row.
    CountDay(filter, day + 3600, 10, 20);
    manager.SaveHistory(filter);
    ASSERT_EQ(Rows("select ID, ID_DATE, RECV, SENT from HISTORY"), "1,2014-03-05,10.0,20.0");

    // A write would overwrite the marker.
    inspect.RunSql("update HISTORY set RECV = 7");
    // A stored, unchanged day is skipped, so the marker value 7 stays.
    manager.SaveHistory(filter);
    EXPECT_EQ(Rows("select RECV from HISTORY"), "7.0");

    // Five more bytes on the same day, and one count on the next date.
    CountDay(filter, day + 7200, 5, 0);
    CountDay(filter, day + 86400 + 7200, 1, 2); // the next day
    manager.SaveHistory(filter);
    // The marker 7 becomes 15, not 12. The save writes the day's whole total from memory, not only
    // what was added since.
    EXPECT_EQ(Rows("select ID_DATE, RECV, SENT from HISTORY order by ID_DATE"),
              "2014-03-05,15.0,20.0;2014-03-06,1.0,2.0");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, HostsAreInsertedOnceThenUpdatedWhenCounted)
{
    CFilter& filter = AddFilter(2, "Hosts");
    // Host times read back as local text to the second, so the quiet host shows one minute
    // earlier.
    const int64_t time = ParseDbTime("2014-03-05 17:04:09", true);
    CountHost(filter, "10.0.0.1", 100, 5, time);
    IFilterHost& quiet = CountHost(filter, "192.168.200.7", 1, 2, time - 60);

    manager.SaveHosts(filter);
    EXPECT_EQ(
        Rows("select * from HOSTS order by rowid"),
        "2,10.0.0.1,100.0,5.0,2014-03-05 17:04:09;2,192.168.200.7,1.0,2.0,2014-03-05 17:03:09");
    EXPECT_TRUE(quiet.IsStored());
    EXPECT_FALSE(quiet.IsModified());

    // The marker is on the host that does not count again.
    inspect.RunSql("update HOSTS set SENT = 0 where IP = '192.168.200.7'");
    CountHost(filter, "10.0.0.1", 0.5, 0, time + 1);
    // Only the counted host is rewritten, so the quiet host's SENT stays 0.
    manager.SaveHosts(filter);
    EXPECT_EQ(
        Rows("select * from HOSTS order by rowid"),
        "2,10.0.0.1,100.5,5.0,2014-03-05 17:04:10;2,192.168.200.7,1.0,0.0,2014-03-05 17:03:09");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, AFilterThatKeepsNoHostsWritesItsRowAndDaysButNoHosts)
{
    CFilter& filter = AddFilter(1, "No hosts");
    // With hosts not kept, the row shows CACHE 0. Its counted host stays modified because it is
    // never written.
    filter.SetStoreHosts(false);
    filter.SetReceived(10);
    IFilterHost& host = CountHost(filter, "10.0.0.1", 10, 0, 1400000000);
    CountDay(filter, 1400000000, 10, 0);

    manager.SaveAll(registry);

    EXPECT_EQ(Rows("select ID, RECV, CACHE from MAIN"), "1,10.0,0");
    EXPECT_EQ(Rows("select ID, RECV from HISTORY"), "1,10.0");
    EXPECT_EQ(Rows("select count(*) from HOSTS"), "0");
    EXPECT_TRUE(host.IsModified());
    ExpectNoErrors();
}

TEST_F(DatabaseSave, SaveAllWritesWhatCountingChanged)
{
    CFilter& web = AddFilter(1, "Web");
    web.SetHostType(Filter::kCustomIp);
    web.SetIp(Address("10.0.0.1"));
    CFilter& off = AddFilter(2, "Suspended");
    off.SetEnabled(false);

    PacketItem packet;
    packet.sourceAddress = Address("10.0.0.1");
    packet.destinationAddress = Address("10.0.0.2");
    packet.totalLength = 128;
    const int64_t now = ParseDbTime("2014-03-05 12:00:00", true);
    web.AddPacket(packet, now);
    std::swap(packet.sourceAddress, packet.destinationAddress);
    packet.totalLength = 1000;
    web.AddPacket(packet, now + 5);

    // The suspended filter has nothing counted, but its row is still written with zero totals.
    manager.SaveAll(registry);

    EXPECT_EQ(Rows("select * from MAIN order by ID"),
              "1,Web,1000.0,128.0,10.0.0.1,1,1;2,Suspended,0.0,0.0,0.0.0.0,1,0");
    EXPECT_EQ(Rows("select * from HISTORY"), "1,2014-03-05,1000.0,128.0");
    EXPECT_EQ(Rows("select * from HOSTS"), "1,10.0.0.2,1000.0,128.0,2014-03-05 12:00:05");

    // Another 1000-byte reply brings received to 2000 and moves the host's last time to now + 10.
    web.AddPacket(packet, now + 10);
    manager.SaveAll(registry);
    EXPECT_EQ(Rows("select ID, RECV from MAIN order by ID"), "1,2000.0;2,0.0");
    EXPECT_EQ(Rows("select * from HISTORY"), "1,2014-03-05,2000.0,128.0");
    EXPECT_EQ(Rows("select * from HOSTS"), "1,10.0.0.2,2000.0,128.0,2014-03-05 12:00:10");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, AfterASaveHostAndDayLookupsUseAnIndex)
{
    AddFilter(1, "Indexed");
    manager.SaveAll(registry);

    // Each query plan must name an index, showing that lookups of a host or a day by its key do
    // not scan the table.
    for (const char* lookup :
         {"explain query plan update HOSTS set RECV = 1 where ID = 1 and IP = '10.0.0.1'",
          "explain query plan update HISTORY set RECV = 1 where (ID = 1 and ID_DATE = 'x')"})
    {
        SCOPED_TRACE(lookup);
        EXPECT_NE(Rows(lookup).find("USING INDEX"), std::string::npos) << Rows(lookup);
    }
    ExpectNoErrors();
}

TEST_F(DatabaseSave, EachSaveReportsWithTheFlagItsCallerNeeds)
{
    // On a manager whose file is not open every write fails; only rules are saved on the user's
    // command, and only their failures ask to be shown.
    CDatabaseManager closed;
    closed.SetListener(&listener);
    CFilter& filter = AddFilter(1, "Closed");
    CountHost(filter, "10.0.0.1", 1, 0, 1400000000);
    CountDay(filter, 1400000000, 1, 0);
    struct Case
    {
        const char* name;
        std::function<void()> save;
        // One entry per error the save reports, holding whether it asks to be shown.
        std::vector<bool> displays;
    };
    const Case cases[] = {
        {"SaveFilter", [&] { closed.SaveFilter(filter); }, {false}},
        {"SaveIpParams", [&] { closed.SaveIpParams(filter); }, {true}},
        {"SavePortParams", [&] { closed.SavePortParams(filter); }, {true}},
        {"SaveHistory", [&] { closed.SaveHistory(filter); }, {false}},
        {"SaveHosts", [&] { closed.SaveHosts(filter); }, {false}},
        // One transaction per filter: its row, days and hosts fail together.
        {"SaveAll", [&] { closed.SaveAll(registry); }, {false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        listener.errors.clear();
        c.save();
        std::vector<bool> displays;
        for (const ReportedError& error : listener.errors)
        {
            EXPECT_EQ(error.text, "TARNSQLITE_ERROR[1000]: Database not open");
            EXPECT_EQ(error.code, 1000);
            displays.push_back(error.display);
        }
        EXPECT_EQ(displays, c.displays);
    }
    // A failed first save leaves the filter unstored, so a later save inserts it.
    EXPECT_FALSE(filter.IsStored());
}

TEST_F(DatabaseSave, AFailedUpdateKeepsTheFilterStoredSoNoSecondRowAppears)
{
    InstallFaults();
    int id = 0;
    // ABORT leaves the manager's transaction open, while ROLLBACK ends it inside SQLite. Both must
    // leave the filter stored and no transaction open.
    for (const char* kind : {"ABORT", "ROLLBACK"})
    {
        SCOPED_TRACE(kind);
        CFilter& filter = AddFilter(++id, kind);
        filter.SetReceived(1);
        manager.SaveFilter(filter);
        ASSERT_TRUE(filter.IsStored());

        SetFault("MAIN update", kind);
        filter.SetReceived(2);
        manager.SaveFilter(filter);
        ASSERT_EQ(listener.errors.size(), 1u);
        EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
        EXPECT_FALSE(listener.errors[0].display);
        listener.errors.clear();
        // The filter stays stored so the next save updates the existing row.
        EXPECT_TRUE(filter.IsStored());
        EXPECT_TRUE(OtherCanWrite());

        ClearFaults();
        filter.SetReceived(3);
        manager.SaveFilter(filter);
        SqlFormatBuffer sql;
        // A single value of 3.0 shows the update reached the one row and no second row was
        // inserted.
        EXPECT_EQ(Rows(sql.Format("select RECV from MAIN where ID = %d", id)), "3.0");
        ExpectNoErrors();
    }
}

TEST_F(DatabaseSave, AFailedInsertIsMadeAgainByTheNextSave)
{
    InstallFaults();
    CFilter& filter = AddFilter(6, "New");
    SetFault("MAIN insert", "ROLLBACK");
    manager.SaveFilter(filter);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
    listener.errors.clear();
    // The rolled-back insert leaves no row and the filter unstored.
    EXPECT_FALSE(filter.IsStored());
    EXPECT_EQ(Rows("select count(*) from MAIN"), "0");
    EXPECT_TRUE(OtherCanWrite());

    ClearFaults();
    // The first save inserts and the second updates. A single ID shows the second did not insert
    // again.
    manager.SaveFilter(filter);
    manager.SaveFilter(filter);
    EXPECT_EQ(Rows("select ID from MAIN"), "6");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, HostsOfAFailedSaveAreAllWrittenByTheNext)
{
    InstallFaults();
    CFilter& filter = AddFilter(1, "Hosts");
    CountHost(filter, "10.0.0.1", 1, 0, 1400000000);
    manager.SaveHosts(filter);

    // The first host is updated and the second inserted before the third fails.
    IFilterHost& updated = CountHost(filter, "10.0.0.1", 1, 0, 1400000000);
    IFilterHost& inserted = CountHost(filter, "10.0.0.2", 2, 0, 1400000000);
    CountHost(filter, "10.0.0.3", 3, 0, 1400000000);
    SetFault("HOSTS insert", "ABORT", 1, "10.0.0.3");
    manager.SaveHosts(filter);

    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
    EXPECT_FALSE(listener.errors[0].display);
    listener.errors.clear();
    EXPECT_EQ(Rows("select IP, RECV from HOSTS order by rowid"), "10.0.0.1,1.0");
    // The marks stay as before the save, so the next save writes all three hosts.
    EXPECT_TRUE(updated.IsModified());
    EXPECT_TRUE(inserted.IsModified());
    EXPECT_FALSE(inserted.IsStored());
    EXPECT_TRUE(OtherCanWrite());

    ClearFaults();
    manager.SaveHosts(filter);
    EXPECT_EQ(Rows("select IP, RECV from HOSTS order by rowid"),
              "10.0.0.1,2.0;10.0.0.2,2.0;10.0.0.3,3.0");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, DaysOfAFailedSaveAreAllWrittenByTheNext)
{
    InstallFaults();
    CFilter& filter = AddFilter(1, "Days");
    const int64_t day = ParseDbTime("2014-03-05", false);
    CountDay(filter, day, 1, 0);
    manager.SaveHistory(filter);

    CountDay(filter, day, 1, 0);
    // The next date needs an insert, which the fault rolls back along with the first day's update.
    CountDay(filter, day + 86400 + 3600, 5, 0);
    SetFault("HISTORY insert", "ROLLBACK");
    manager.SaveHistory(filter);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
    EXPECT_TRUE(filter.GetHistoryItem(0)->IsModified());
    EXPECT_FALSE(filter.GetHistoryItem(1)->IsStored());
    listener.errors.clear();
    // The first day still reads 1.0 in the file: its update went with the rollback.
    EXPECT_EQ(Rows("select ID_DATE, RECV from HISTORY"), "2014-03-05,1.0");
    EXPECT_TRUE(OtherCanWrite());

    ClearFaults();
    manager.SaveHistory(filter);
    EXPECT_EQ(Rows("select ID_DATE, RECV from HISTORY order by ID_DATE"),
              "2014-03-05,2.0;2014-03-06,5.0");
    ExpectNoErrors();
}

TEST_F(DatabaseSave, SaveAllWritesAFiltersRowDaysAndHostsTogetherOrNotAtAll)
{
    // Totals that reached the file without the days and hosts that make them up (or the other
    // way round) would disagree with them for good.
    InstallFaults();
    CFilter& failing = AddFilter(1, "Failing");
    CFilter& other = AddFilter(2, "Other");
    const int64_t time = ParseDbTime("2014-03-05 12:00:00", true);
    for (CFilter* filter : {&failing, &other})
    {
        filter->SetReceived(10);
        CountHost(*filter, "10.0.0.1", 10, 0, time);
        CountDay(*filter, time, 10, 0);
    }
    manager.SaveAll(registry);
    ExpectNoErrors();
    // A snapshot of filter 1's row, days and hosts. Each failing save below must leave these
    // exactly as they are.
    const std::string before = Rows("select * from MAIN where ID = 1") + "|" +
                               Rows("select * from HISTORY where ID = 1") + "|" +
                               Rows("select * from HOSTS where ID = 1 order by rowid");

    // Each pass fails one kind of write for filter 1 only. Filter 2 shares the save call and must
    // still be written.
    for (const char* target : {"MAIN update", "HISTORY update", "HOSTS update", "HOSTS insert"})
    {
        SCOPED_TRACE(target);
        for (CFilter* filter : {&failing, &other})
        {
            filter->SetReceived(filter->GetReceived() + 5);
            CountHost(*filter, "10.0.0.1", 5, 0, time + 60);
            CountHost(*filter, "10.0.0.2", 5, 0, time + 60);
            CountDay(*filter, time + 60, 5, 0);
        }
        ClearFaults();
        SetFault(target, "ABORT", 1);
        manager.SaveAll(registry);

        ASSERT_EQ(listener.errors.size(), 1u);
        EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
        listener.errors.clear();
        EXPECT_EQ(Rows("select * from MAIN where ID = 1") + "|" +
                      Rows("select * from HISTORY where ID = 1") + "|" +
                      Rows("select * from HOSTS where ID = 1 order by rowid"),
                  before);
        // Filter 2's row carries its new total, so one filter's failure does not stop the others.
        EXPECT_EQ(Rows("select RECV from MAIN where ID = 2"), WholeText(other.GetReceived()));
        EXPECT_TRUE(OtherCanWrite());
    }

    ClearFaults();
    manager.SaveAll(registry);
    ExpectNoErrors();
    EXPECT_EQ(Rows("select ID, RECV from MAIN order by ID"), "1,30.0;2,30.0");
    EXPECT_EQ(Rows("select ID, RECV from HISTORY order by ID"), "1,30.0;2,30.0");
    EXPECT_EQ(Rows("select ID, IP, RECV from HOSTS order by ID, rowid"),
              "1,10.0.0.1,30.0;1,10.0.0.2,20.0;2,10.0.0.1,30.0;2,10.0.0.2,20.0");
}

TEST_F(DatabaseSave, AStoredRecordWhoseRowIsGoneIsWrittenAgain)
{
    // Someone deleted the row (another program, or a Clear that raced a save): an update that
    // changes no row must not count as written, or the record is never written again.
    struct Case
    {
        const char* deleted;
        const char* rows; // what the next save leaves in the file
    };
    const Case cases[] = {
        {"delete from MAIN", "select ID, NAME, RECV from MAIN"},
        {"delete from HISTORY", "select ID, ID_DATE, RECV from HISTORY"},
        {"delete from HOSTS", "select ID, IP, RECV from HOSTS"},
    };
    const char* const expected[] = {"1,Gone,15.0", "1,2014-03-05,15.0", "1,10.0.0.1,15.0"};
    const int64_t time = ParseDbTime("2014-03-05 12:00:00", true);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].deleted);
        // Every case starts from empty tables and a fresh registry, so rows from one case do not
        // affect the next.
        inspect.RunSql("delete from MAIN; delete from HISTORY; delete from HOSTS;");
        CFilterFactory filters;
        std::unique_ptr<Filter> made = filters.CreateFilter();
        auto& filter = static_cast<CFilter&>(*made);
        filters.AddFilter(std::move(made));
        filter.SetId(1);
        filter.SetName("Gone");
        filter.SetReceived(10);
        IFilterHost& host = CountHost(filter, "10.0.0.1", 10, 0, time);
        CountDay(filter, time, 10, 0);
        manager.SaveAll(filters);
        ASSERT_TRUE(filter.IsStored());
        ASSERT_TRUE(host.IsStored());

        inspect.RunSql(cases[i].deleted);
        filter.SetReceived(15);
        CountHost(filter, "10.0.0.1", 5, 0, time + 1);
        CountDay(filter, time + 1, 5, 0);
        // Each expected value is 10 + 5. A record whose row was deleted must be inserted again,
        // not just updated.
        manager.SaveAll(filters);

        EXPECT_EQ(Rows(cases[i].rows), expected[i]);
        EXPECT_TRUE(filter.IsStored());
        // The host was written again, so it no longer counts as modified.
        EXPECT_FALSE(host.IsModified());
        ExpectNoErrors();
    }
}

// Counts on a thread of its own, as the packet worker does, and tells whether it got through.
class CountingThread
{
public:
    explicit CountingThread(std::function<void()> count)
        : m_thread(
              [this, count]
              {
                  count();
                  m_done = true;
              })
    {
    }
    // Joining waits for the count to finish. A count still blocked on the lock keeps the
    // destructor waiting.
    ~CountingThread() { m_thread.join(); }

    // Whether the count ended within timeoutMs.
    bool EndsWithin(DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        // Polls every 5 ms. Unsigned tick subtraction stays correct when the counter wraps.
        while (!m_done && GetTickCount() - start < timeoutMs)
            Sleep(5);
        return m_done;
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(DatabaseSave, CountingGoesOnWhileSaveAllWritesAndWhatItCountsIsSavedNext)
{
    CFilter& filter = AddFilter(1, "Busy");
    const int64_t time = ParseDbTime("2014-03-05 12:00:00", true);
    IFilterHost& counted = CountHost(filter, "10.0.0.1", 10, 0, time);
    IFilterHost& quiet = CountHost(filter, "10.0.0.2", 10, 0, time);
    CountDay(filter, time, 20, 0);
    // The first save stores both hosts at 10 and the day at 20. The counts that follow bring them
    // to 20 and 40, which the held save copies.
    manager.SaveAll(registry);
    CountHost(filter, "10.0.0.1", 10, 0, time + 1);
    CountHost(filter, "10.0.0.2", 10, 0, time + 1);
    CountDay(filter, time + 1, 20, 0);

    // Another reader of the file holds the save at its COMMIT, after it has written everything:
    // by then the journal exists, and the filter's state was copied long before.
    inspect.RunSql("begin; select count(*) from MAIN;");
    std::thread saver([&] { manager.SaveAll(registry); });
    const std::string journal = path + "-journal";
    const DWORD start = GetTickCount();
    // The journal file appearing shows the save has started writing. The test waits up to ten
    // seconds for it.
    while (!FileExists(journal) && GetTickCount() - start < 10000)
        Sleep(5);
    EXPECT_TRUE(FileExists(journal)) << "the save never began to write";
    {
        CountingThread worker(
            [&]
            {
                // Takes the filter's lock as the packet worker does, then counts 7 more into one
                // host and the day.
                CTarnLocker::Guard hold(filter.GetLock());
                CountHost(filter, "10.0.0.1", 7, 0, time + 2);
                CountDay(filter, time + 2, 7, 0);
            });
        EXPECT_TRUE(worker.EndsWithin(2000)) << "the save holds the filter's lock while it writes";
        // Ending the reader's transaction lets the held save commit.
        inspect.RunSql("commit");
    }
    saver.join();
    ExpectNoErrors();

    // What was copied is in the file; what counted meanwhile stays to be written.
    EXPECT_EQ(Rows("select IP, RECV from HOSTS order by rowid"), "10.0.0.1,20.0;10.0.0.2,20.0");
    EXPECT_EQ(Rows("select RECV from HISTORY"), "40.0");
    EXPECT_TRUE(counted.IsModified());
    EXPECT_FALSE(quiet.IsModified());
    EXPECT_TRUE(filter.GetHistoryItem(0)->IsModified());

    manager.SaveAll(registry);
    // The next save writes the 7: 20 + 7 = 27 and 40 + 7 = 47.
    EXPECT_EQ(Rows("select IP, RECV from HOSTS order by rowid"), "10.0.0.1,27.0;10.0.0.2,20.0");
    EXPECT_EQ(Rows("select RECV from HISTORY"), "47.0");
    EXPECT_FALSE(counted.IsModified());
    ExpectNoErrors();
}

TEST_F(DatabaseSave, RulesAreWrittenWithoutHoldingTheFiltersLock)
{
    CFilter& filter = AddFilter(1, "Rules");
    registry.SetStore(&manager);
    const struct
    {
        const char* name;
        std::function<void()> save;
    } cases[] = {
        {"SaveIpParams", [&] { manager.SaveIpParams(filter); }},
        {"SavePortParams", [&] { manager.SavePortParams(filter); }},
        {"the registry's SaveFilter", [&] { registry.SaveFilter(filter); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One more rule of each kind each time: every save has rows to write.
        std::unique_ptr<IFilterParamIp> address = filter.CreateParamIp();
        address->SetType(IFilterParamIp::kAddress);
        address->SetIp1(Address("192.0.2.1"));
        filter.AddParamIp(std::move(address));
        std::unique_ptr<IFilterParamPort> port = filter.CreateParamPort();
        port->SetPort1(htons(80));
        filter.AddParamPort(std::move(port));

        // Another reader holds the save at its COMMIT, after the rows were written.
        inspect.RunSql("begin; select count(*) from MAIN;");
        std::thread saver(c.save);
        const std::string journal = path + "-journal";
        const DWORD start = GetTickCount();
        while (!FileExists(journal) && GetTickCount() - start < 10000)
            Sleep(5);
        EXPECT_TRUE(FileExists(journal)) << "the save never began to write";
        {
            // The worker only takes and releases the lock. Finishing within two seconds shows the
            // held save does not hold it.
            CountingThread worker([&] { CTarnLocker::Guard hold(filter.GetLock()); });
            EXPECT_TRUE(worker.EndsWithin(2000)) << "the save holds the filter's lock";
            inspect.RunSql("commit");
        }
        saver.join();
        ExpectNoErrors();
    }
    // Three rules of each kind exist by the end. The registry's SaveFilter writes both kinds, so
    // both tables end with all three.
    EXPECT_EQ(Rows("select count(*) from IP_FILTER"), "3");
    EXPECT_EQ(Rows("select count(*) from PORT_FILTER"), "3");
}

TEST_F(DatabaseSave, AFailedRuleSaveKeepsTheRulesTheFileHad)
{
    InstallFaults();
    CFilter& filter = AddFilter(1, "Rules");
    const auto setPorts = [&](std::initializer_list<uint16_t> ports)
    {
        filter.ClearParamsPort();
        for (uint16_t port : ports)
        {
            std::unique_ptr<IFilterParamPort> rule = filter.CreateParamPort();
            rule->SetType(0);
            rule->SetPort1(htons(port));
            rule->SetAction(1);
            filter.AddParamPort(std::move(rule));
        }
    };
    setPorts({80, 443});
    manager.SavePortParams(filter);

    setPorts({22, 8080, 25});
    // 22 is inserted before the insert of 8080 fails, so the whole replacement must be undone.
    SetFault("PORT_FILTER insert", "ABORT", 1, "8080");
    manager.SavePortParams(filter);

    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: injected");
    EXPECT_TRUE(listener.errors[0].display);
    listener.errors.clear();
    // The file keeps the rules it had before, 80 and 443. Rule saves report failures as shown.
    EXPECT_EQ(Rows("select PORT1 from PORT_FILTER order by rowid"), "80;443");
    EXPECT_TRUE(OtherCanWrite());
}

// The file as a map from a row's key to its value, from a query of two columns.
std::map<std::string, std::string> RowMap(const std::string& rows)
{
    std::map<std::string, std::string> map;
    size_t start = 0;
    while (start < rows.size())
    {
        size_t end = rows.find(';', start);
        if (end == std::string::npos)
            end = rows.size();
        const std::string row = rows.substr(start, end - start);
        const size_t comma = row.find(',');
        map[row.substr(0, comma)] = row.substr(comma + 1);
        start = end + 1;
    }
    return map;
}

std::string DateText(int64_t day)
{
    const __time64_t time = day;
    std::tm local{};
    // Converts to the local date, the form in which a day's ID_DATE is written.
    _localtime64_s(&local, &time);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

TEST_F(DatabaseSave, AfterAnySequenceOfSavesAndFailuresTheMarksMatchTheFile)
{
    InstallFaults();
    const char* const targets[] = {"MAIN insert",  "MAIN update",    "HOSTS insert",
                                   "HOSTS update", "HISTORY insert", "HISTORY update"};
    CFilter* filters[] = {&AddFilter(1, "One"), &AddFilter(2, "Two"), &AddFilter(3, "Three")};
    const int64_t start = ParseDbTime("2014-03-01 08:00:00", true);

    // Every record's marks agree with the file: a stored one has its row, once, an unstored
    // one has none, and one that is stored and not modified has the values of memory there.
    const auto expectMarksMatchFile = [&](CFilter& filter)
    {
        SCOPED_TRACE(filter.GetName());
        SqlFormatBuffer sql;
        const int id = filter.GetId();
        EXPECT_EQ(Rows(sql.Format("select count(*) from MAIN where ID = %d", id)),
                  filter.IsStored() ? "1" : "0");

        const auto hosts = RowMap(Rows(sql.Format("select IP, RECV from HOSTS where ID = %d", id)));
        // Comparing the row count with the map's size catches a duplicate IP row, which the map
        // would fold into one entry.
        EXPECT_EQ(Rows(sql.Format("select count(*) from HOSTS where ID = %d", id)),
                  std::to_string(hosts.size()));
        size_t storedHosts = 0;
        for (int i = 0; i < filter.GetHostCount(); ++i)
        {
            const IFilterHost* host = filter.GetHost(i);
            const std::string ip = Dotted(host->GetIp());
            const auto row = hosts.find(ip);
            EXPECT_EQ(row != hosts.end(), host->IsStored()) << ip;
            storedHosts += host->IsStored();
            // Only a record that is stored and not modified must match memory. A modified one may
            // still be behind.
            if (row != hosts.end() && !host->IsModified())
            {
                EXPECT_EQ(row->second, WholeText(host->GetReceived())) << ip;
            }
        }
        EXPECT_EQ(hosts.size(), storedHosts);

        const auto days =
            RowMap(Rows(sql.Format("select ID_DATE, RECV from HISTORY where ID = %d", id)));
        size_t storedDays = 0;
        for (int i = 0; i < filter.GetHistoryCount(); ++i)
        {
            const IFilterHistory* day = filter.GetHistoryItem(i);
            const std::string date = DateText(day->GetDay());
            const auto row = days.find(date);
            EXPECT_EQ(row != days.end(), day->IsStored()) << date;
            storedDays += day->IsStored();
            if (row != days.end() && !day->IsModified())
            {
                EXPECT_EQ(row->second, WholeText(day->GetReceived())) << date;
            }
        }
        EXPECT_EQ(days.size(), storedDays);
    };

    // Fixed seeds make every run take the same steps, so a failure can be replayed.
    for (unsigned seed : {1u, 2u, 3u})
    {
        std::mt19937 random(seed);
        int64_t now = start;
        for (int step = 0; step < 40; ++step)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            // Count into every filter: new and known hosts, the current day.
            now += 3600 * static_cast<int64_t>(random() % 12);
            for (CFilter* filter : filters)
            {
                const double bytes = 1 + random() % 1000;
                filter->SetReceived(filter->GetReceived() + bytes);
                for (int i = 0, count = 1 + random() % 3; i < count; ++i)
                {
                    // Each filter draws from 32 addresses in its own 10.0.<id>.x range, so filters
                    // never share a host.
                    const std::string host = "10.0." + std::to_string(filter->GetId()) + "." +
                                             std::to_string(random() % 32);
                    CountHost(*filter, host.c_str(), bytes, 0, now);
                }
                CountDay(*filter, now, bytes, 0);
            }
            // Change the faults. Half of the host faults hit one host that is about to be
            // written, so rows before it in the same transaction are written first.
            ClearFaults();
            // Zero to two faults per step. Each picks a target, a kind and an ID, where 0 means
            // every filter.
            for (int i = 0, count = random() % 3; i < count; ++i)
            {
                const std::string target = targets[random() % std::size(targets)];
                const int id = static_cast<int>(random() % 4);
                std::string key;
                if (target.rfind("HOSTS", 0) == 0 && id && random() % 2)
                {
                    CFilter& filter = *filters[id - 1];
                    // Every filter has counted hosts by now, so the modulo never divides by zero.
                    const IFilterHost* host = filter.GetHost(random() % filter.GetHostCount());
                    key = Dotted(host->GetIp());
                }
                SetFault(target.c_str(), random() % 2 ? "ABORT" : "ROLLBACK", id,
                         key.empty() ? nullptr : key.c_str());
            }

            manager.SaveAll(registry);

            for (const ReportedError& error : listener.errors)
                ASSERT_EQ(error.text, "SQLITE_CONSTRAINT[19]: injected");
            listener.errors.clear();
            ASSERT_TRUE(OtherCanWrite());
            // No record may ever have two rows, whatever failed.
            ASSERT_EQ(Rows("select ID from MAIN group by ID having count(*) > 1"), "");
            ASSERT_EQ(Rows("select ID, IP from HOSTS group by ID, IP having count(*) > 1"), "");
            ASSERT_EQ(Rows("select ID, ID_DATE from HISTORY group by ID, ID_DATE "
                           "having count(*) > 1"),
                      "");
            for (CFilter* filter : filters)
                expectMarksMatchFile(*filter);
            // Stops at the first step whose checks fail, so one broken mark is not repeated in
            // every later step.
            if (HasFailure())
                return;
        }
    }

    // Once the faults are gone, one save brings the file level with memory.
    ClearFaults();
    // With no faults left, one save writes everything still marked modified.
    manager.SaveAll(registry);
    ExpectNoErrors();
    for (CFilter* filter : filters)
    {
        SCOPED_TRACE(filter->GetName());
        SqlFormatBuffer sql;
        EXPECT_EQ(Rows(sql.Format("select RECV from MAIN where ID = %d", filter->GetId())),
                  WholeText(filter->GetReceived()));
        for (int i = 0; i < filter->GetHostCount(); ++i)
            EXPECT_FALSE(filter->GetHost(i)->IsModified());
        for (int i = 0; i < filter->GetHistoryCount(); ++i)
            EXPECT_FALSE(filter->GetHistoryItem(i)->IsModified());
        expectMarksMatchFile(*filter);
    }
}
} // namespace
