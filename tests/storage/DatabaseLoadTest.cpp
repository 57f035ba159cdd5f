/*
 * Checks that CDatabaseManager::LoadFilters turns MAIN, IP_FILTER, PORT_FILTER, HISTORY and HOSTS
 * rows into filters in a CFilterFactory, and that LoadHostNames passes HOSTNAMES rows to an
 * IResolveCache. Each test opens the file through the OpenDatabase fixture, sometimes with schema
 * SQL that runs before the manager opens it. It then adds rows with Fill, runs the load and
 * compares the result with a table of expected values. Failures reach the fixture's listener, and
 * each test checks the recorded text and display flag. The failure cases arm a SQL function only
 * around the load, then check that the load stops, reports once and leaves the file writable by
 * another connection.
 */
#include "ArmedFailure.h"
#include "DatabaseTestSupport.h"

#include "DbTime.h"
#include "FilterFactory.h"
#include "ResolveCache.h"

#include <winsock2.h>

#include <optional>
#include <utility>

namespace
{
// Expected addresses come from inet_addr, so they are in network byte order and can be compared
// directly with what loaded filters, rules and hosts return.
uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// Loading into a registry of the test's own.
class DatabaseLoad : public OpenDatabase
{
protected:
    // Dereferences without a check: the index must be below GetCount, which each test asserts
    // first.
    Filter& FilterAt(int index) { return *filters.GetFilter(index); }

    // The fixture is built anew for each test, so every test loads into an empty registry.
    CFilterFactory filters;
};

TEST_F(DatabaseLoad, MainRowsBecomeRegisteredStoredFiltersWithTheHostTypeOfTheirHostText)
{
    Open();
    // Row 9 holds NULL in every nullable column and must load as defaults: empty name, zero
    // counters, my-computer host type and both flags false. Row 4's 1.5e10 received shows that the
    // counter is read as a double, past any 32-bit range.
    Fill("insert into MAIN values (4, 'Internet', 1.5e10, 2500, '0.0.0.0', 1, 1),"
         " (2, 'Peer', 10, 20, '10.0.0.5', 0, 0),"
         " (7, 'Printer', 0, 0, '00-1A-2B-3C-4D-5E', 1, 1),"
         " (9, NULL, NULL, NULL, '0.0.0.0', NULL, NULL);");
    manager.LoadFilters(filters);
    EXPECT_TRUE(listener.errors.empty());
    ASSERT_EQ(filters.GetCount(), 4);

    struct Expected
    {
        int id;
        const char* name;
        double received, sent;
        int hostType;
        // Unset where the filter never uses it: a MAC filter's address is whatever inet_addr
        // makes of the MAC text.
        std::optional<uint32_t> address;
        std::vector<uint8_t> mac;
        bool storeHosts, enabled;
    };
    const Expected expected[] = {
        {4, "Internet", 1.5e10, 2500, Filter::kMyComputer, 0, {}, true, true},
        {2, "Peer", 10, 20, Filter::kCustomIp, Ip("10.0.0.5"), {}, false, false},
        {7,
         "Printer",
         0,
         0,
         Filter::kCustomMac,
         std::nullopt,
         {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
         true,
         true},
        {9, "", 0, 0, Filter::kMyComputer, 0, {}, false, false},
    };
    // Filters are checked in MAIN's insertion order (IDs 4, 2, 7, 9), not in ID order.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(expected[i].id);
        const Filter& filter = FilterAt(i);
        EXPECT_EQ(filter.GetId(), expected[i].id);
        EXPECT_EQ(filter.GetName(), expected[i].name);
        EXPECT_EQ(filter.GetReceived(), expected[i].received);
        EXPECT_EQ(filter.GetSent(), expected[i].sent);
        EXPECT_EQ(filter.GetHostType(), expected[i].hostType);
        if (expected[i].address)
        {
            EXPECT_EQ(filter.GetIp(), *expected[i].address);
        }
        EXPECT_EQ(filter.GetMac(), expected[i].mac);
        EXPECT_EQ(filter.GetStoreHosts(), expected[i].storeHosts);
        EXPECT_EQ(filter.IsEnabled(), expected[i].enabled);
        EXPECT_TRUE(filter.IsStored());
    }
}

TEST_F(DatabaseLoad, AfterConvertingTheOlderLayoutTheAddressAloneDecidesTheHostType)
{
    // The older MAIN has eight columns, with PORT and CACHE, and the manager converts it when it
    // opens the file.
    Open("create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32), "
         "PORT integer, CACHE integer, ENABLED integer);"
         "insert into MAIN values (1, 'Mine', 0, 0, '0.0.0.0', 80, 1, 1),"
         " (2, 'Peer', 0, 0, '10.0.0.5', NULL, 1, 1),"
         " (3, 'Mac', 0, 0, '00-1A-2B-3C-4D-5E', 0, 1, 1);");
    ASSERT_EQ(manager.GetVersion(), CDatabaseManager::kMigratedVersion);
    manager.LoadFilters(filters);
    ASSERT_EQ(filters.GetCount(), 3);
    // Unlike the current layout, row 3's MAC text gives kCustomIp here, not kCustomMac.
    EXPECT_EQ(FilterAt(0).GetHostType(), Filter::kMyComputer);
    EXPECT_EQ(FilterAt(1).GetHostType(), Filter::kCustomIp);
    EXPECT_EQ(FilterAt(2).GetHostType(), Filter::kCustomIp);
    // The old port became a single-port include rule; no port, or port 0, no rule.
    ASSERT_EQ(FilterAt(0).GetParamPortCount(), 1);
    // Ports are kept in network byte order, and action 1 is the include action.
    EXPECT_EQ(FilterAt(0).GetParamPort(0)->GetPort1(), htons(80));
    EXPECT_EQ(FilterAt(0).GetParamPort(0)->GetAction(), 1);
    EXPECT_EQ(FilterAt(1).GetParamPortCount(), 0);
    EXPECT_EQ(FilterAt(2).GetParamPortCount(), 0);
}

TEST_F(DatabaseLoad, RulesLoadInTableOrderWithTheirDefaults)
{
    Open();
    // IP_FILTER rows of filters 1 and 2 are interleaved, so the test also shows that each filter
    // collects only its own rows, in table order. Filter 1 has five PORT_FILTER rows, of which the
    // PORT1 0 and PORT1 NULL rows add nothing, leaving three.
    Fill("insert into MAIN values (1, 'Web', 0, 0, '0.0.0.0', 1, 1),"
         " (2, 'Other', 0, 0, '0.0.0.0', 1, 1);"
         "insert into IP_FILTER values (1, 2, '192.168.0.0', '255.255.0.0', 1),"
         " (2, 0, '10.9.9.9', NULL, 1),"
         " (1, 0, '10.0.0.1', NULL, NULL),"
         " (1, 1, '10.0.0.10', '10.0.0.20', 0);"
         "insert into PORT_FILTER values (1, 0, 443, 0, 1),"
         " (1, NULL, 8080, NULL, NULL),"
         " (1, 0, 0, 0, 1),"
         " (1, 0, NULL, 0, 1),"
         " (1, 1, 70000, 65535, 0),"
         " (2, 0, 21, 0, 1);");
    manager.LoadFilters(filters);
    EXPECT_TRUE(listener.errors.empty());
    const Filter& web = FilterAt(0);

    struct IpRule
    {
        int type;
        const char* ip1;
        std::optional<uint32_t> ip2; // unset for a single address, which has none
        int action;
    };
    const IpRule ipRules[] = {
        {2, "192.168.0.0", Ip("255.255.0.0"), 1},
        {0, "10.0.0.1", std::nullopt, 0}, // ACTION NULL: exclude
        {1, "10.0.0.10", Ip("10.0.0.20"), 0},
    };
    ASSERT_EQ(web.GetParamIpCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(ipRules[i].ip1);
        const IFilterParamIp* rule = web.GetParamIp(i);
        EXPECT_EQ(rule->GetType(), ipRules[i].type);
        // The rule's first address is stored as inet_addr gives it.
        EXPECT_EQ(rule->GetIp1(), Ip(ipRules[i].ip1));
        if (ipRules[i].ip2)
        {
            EXPECT_EQ(rule->GetIp2(), *ipRules[i].ip2);
        }
        EXPECT_EQ(rule->GetAction(), ipRules[i].action);
    }

    struct PortRule
    {
        int type;
        int port1, port2; // host byte order
        int action;
    };
    // PORT1 0 or NULL adds no rule; PORT1 beyond 16 bits is taken modulo 65536.
    const PortRule portRules[] = {
        {0, 443, 0, 1},
        {0, 8080, 0, 1}, // TYPE, PORT2 and ACTION NULL: a single-port include rule
        {1, 70000 % 65536, 65535, 0},
    };
    ASSERT_EQ(web.GetParamPortCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(portRules[i].port1);
        const IFilterParamPort* rule = web.GetParamPort(i);
        EXPECT_EQ(rule->GetType(), portRules[i].type);
        EXPECT_EQ(rule->GetPort1(), htons(static_cast<uint16_t>(portRules[i].port1)));
        EXPECT_EQ(rule->GetPort2(), htons(static_cast<uint16_t>(portRules[i].port2)));
        EXPECT_EQ(rule->GetAction(), portRules[i].action);
    }

    const Filter& other = FilterAt(1);
    ASSERT_EQ(other.GetParamIpCount(), 1);
    EXPECT_EQ(other.GetParamIp(0)->GetIp1(), Ip("10.9.9.9"));
    ASSERT_EQ(other.GetParamPortCount(), 1);
    EXPECT_EQ(other.GetParamPort(0)->GetPort1(), htons(21));
}

TEST_F(DatabaseLoad, DaysAndHostsLoadAsStoredAndUnmodifiedRecords)
{
    Open();
    // Hosts load whether or not the filter keeps them.
    Fill("insert into MAIN values (5, 'Peer', 0, 0, '10.0.0.5', 0, 1);"
         "insert into HISTORY values (5, '2014-03-05', 12345, 678),"
         " (5, NULL, NULL, 1), (6, '2014-03-06', 1, 1);"
         "insert into HOSTS values (5, '8.8.8.8', 100.5, 200, '2014-03-05 17:04:09'),"
         " (5, '1.1.1.1', NULL, NULL, NULL), (6, '9.9.9.9', 1, 1, '2014-03-06 00:00:00');");
    manager.LoadFilters(filters);
    EXPECT_TRUE(listener.errors.empty());
    Filter& filter = FilterAt(0);

    ASSERT_EQ(filter.GetHistoryCount(), 2);
    struct Day
    {
        int64_t day;
        double received, sent;
    };
    // A NULL date loads as day 0, and NULL counters load as 0.
    const Day days[] = {{ParseDbTime("2014-03-05", false), 12345, 678}, {0, 0, 1}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        IFilterHistory* day = filter.GetHistoryItem(i);
        EXPECT_EQ(day->GetDay(), days[i].day);
        EXPECT_EQ(day->GetReceived(), days[i].received);
        EXPECT_EQ(day->GetSent(), days[i].sent);
        EXPECT_TRUE(day->IsStored());
        EXPECT_FALSE(day->IsModified());
    }

    ASSERT_EQ(filter.GetHostCount(), 2);
    struct Host
    {
        const char* address;
        double received, sent;
        int64_t lastUpdate;
    };
    const Host hosts[] = {{"8.8.8.8", 100.5, 200, ParseDbTime("2014-03-05 17:04:09", true)},
                          {"1.1.1.1", 0, 0, 0}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(hosts[i].address);
        IFilterHost* host = filter.GetHost(i);
        EXPECT_EQ(host->GetIp(), Ip(hosts[i].address));
        EXPECT_EQ(host->GetReceived(), hosts[i].received);
        EXPECT_EQ(host->GetSent(), hosts[i].sent);
        EXPECT_EQ(host->GetLastUpdate(), hosts[i].lastUpdate);
        // Each loaded host points back to the filter that owns it.
        EXPECT_EQ(host->GetFilter(), &filter);
        EXPECT_TRUE(host->IsStored());
        EXPECT_FALSE(host->IsModified());
    }
}

// Failures in the middle of a load: the rules of every filter (a PORT_FILTER without its TYPE,
// PORT2 and ACTION columns), or the hosts of the second filter after its first row (a RECV
// column computed by a function that fails for one address once armed).
const char kRuleLoadFails[] = "create table PORT_FILTER(ID integer, PORT1 integer);";
// RECV is a computed column, so the inserts at 687 name their columns and leave it out.
const char kHostLoadFails[] = "create table HOSTS(ID integer, IP char(16), SENT float, "
                              "UPDATED char(24), RECV float as (armed_failure(IP = '10.0.2.2')));";

TEST_F(DatabaseLoad, AFailureMidwayEndsTheLoadAndIsReportedToTheUserOnce)
{
    struct Case
    {
        const char* beforeOpen;
        const char* error;
    };
    const Case cases[] = {
        {kRuleLoadFails, "TARNSQLITE_ERROR[1000]: Invalid field name requested"},
        {kHostLoadFails, "SQLITE_ERROR[1]: injected"},
    };
    // The function is armed only around LoadFilters, so Fill's setup statements are not made to
    // fail.
    ArmedFailure::Install();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.beforeOpen);
        {
            // A separate connection drops the two tables so that the case's schema can create them
            // in their failing shape. It is closed at the end of the block, before the manager
            // opens the file.
            CTarnSQLiteDB db;
            db.OpenFile(path.c_str());
            db.RunSql("drop table if exists HOSTS; drop table if exists PORT_FILTER;");
        }
        // Clears the previous case's report, so the count of one belongs to this case alone.
        listener.errors.clear();
        Open(c.beforeOpen);
        Fill("delete from MAIN;"
             "insert into MAIN values (1, 'A', 0, 0, '0.0.0.0', 1, 1), "
             "(2, 'B', 0, 0, '0.0.0.0', 1, 1);"
             "insert into PORT_FILTER (ID, PORT1) values (1, 80), (2, 80);"
             "insert into HOSTS (ID, IP, SENT, UPDATED) values (1, '10.0.1.1', 1, NULL),"
             " (2, '10.0.2.1', 1, NULL), (2, '10.0.2.2', 1, NULL), (2, '10.0.2.3', 1, NULL);");
        CFilterFactory loaded;
        ArmedFailure::Arm(true);
        // LoadFilters returns false when the load stops partway.
        EXPECT_FALSE(manager.LoadFilters(loaded));
        ArmedFailure::Arm(false);
        ASSERT_EQ(listener.errors.size(), 1u);
        EXPECT_EQ(listener.errors[0].text, c.error);
        EXPECT_TRUE(listener.errors[0].display);
        EXPECT_TRUE(OtherCanWrite());
        inspect.Close();
    }
}

TEST_F(DatabaseLoad, AMainWithoutItsSevenColumnsIsReportedToTheUserAndLoadsNothing)
{
    // MAIN lacks its seventh column. The load fails at the missing field index and registers
    // nothing, not even the row it could read.
    Open("create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32), "
         "CACHE integer);"
         "insert into MAIN values (1, 'A', 0, 0, '0.0.0.0', 1);"
         "create table INFO(PROPERTY varchar(32), VALUE varchar(32));"
         "insert into INFO values ('VERSION', '2.9.0');");
    manager.LoadFilters(filters);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "TARNSQLITE_ERROR[1000]: Invalid field index requested");
    EXPECT_TRUE(listener.errors[0].display);
    EXPECT_EQ(filters.GetCount(), 0);
}

// Only Add records anything; the other members are there to satisfy the interface and return
// nothing.
class RecordingCache : public IResolveCache
{
public:
    void Add(uint32_t address, const std::string& name) override
    {
        names.emplace_back(address, name);
    }
    void First() override {}
    bool Next() override { return false; }
    uint32_t GetIp() override { return 0; }
    std::string GetName() override { return {}; }

    std::vector<std::pair<uint32_t, std::string>> names;
};

TEST_F(DatabaseLoad, HostNamesGoToTheCacheInTableOrder)
{
    // Another program indexed the names, and its statistics make that index the cheaper way to
    // read the whole table: a query without an order follows it (addresses sorted as text).
    Open("create table HOSTNAMES(HOST char(16), NAME text);"
         "insert into HOSTNAMES values ('10.0.0.2', 'peer.example'), ('10.0.0.1', '10.0.0.1'),"
         " ('10.0.0.3', NULL), ('10.0.0.4', 'o''brien.example');"
         "create index HOSTNAMES_BY_HOST on HOSTNAMES(HOST, NAME); analyze;"
         "delete from sqlite_stat1;"
         "insert into sqlite_stat1 values ('HOSTNAMES', NULL, '4 sz=250'),"
         " ('HOSTNAMES', 'HOSTNAMES_BY_HOST', '4 1 1 sz=10');");
    // Asserts that the planner really uses the index, so the test checks the unordered read and
    // not a plain table scan. The expected order 2, 1, 3, 4 is insertion order, while the index
    // would give 1, 2, 3, 4.
    ASSERT_NE(Rows("explain query plan select * from HOSTNAMES").find("HOSTNAMES_BY_HOST"),
              std::string::npos);
    RecordingCache cache;
    manager.LoadHostNames(cache);
    EXPECT_TRUE(listener.errors.empty());
    // A NULL name reaches the cache as an empty string, and a doubled quote in the SQL arrives as
    // a single quote in the name.
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {Ip("10.0.0.2"), "peer.example"},
        {Ip("10.0.0.1"), "10.0.0.1"},
        {Ip("10.0.0.3"), ""},
        {Ip("10.0.0.4"), "o'brien.example"},
    };
    EXPECT_EQ(cache.names, expected);
}

TEST_F(DatabaseLoad, AnEmptyFileLoadsNoFilterAndNoName)
{
    // No schema SQL or rows are given: loading from a file with no rows yields no filters, no
    // names and no error.
    Open();
    RecordingCache cache;
    manager.LoadFilters(filters);
    manager.LoadHostNames(cache);
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(filters.GetCount(), 0);
    EXPECT_TRUE(cache.names.empty());
}
} // namespace
