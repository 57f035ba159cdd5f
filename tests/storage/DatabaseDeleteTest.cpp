#include "DatabaseTestSupport.h"

#include "Filter.h"
#include "../EasternTime.h"

#include <cstdlib>
#include <ctime>

namespace
{
using testtime::LocalTime;

// Rows of two filters, 3 and 4, in every table, and a host name that belongs to no filter.
const char kTwoFilters[] =
    "insert into MAIN values (3, 'Three', 1, 2, '0.0.0.0', 1, 1), (4, 'Four', 1, 2, '0.0.0.0', 1, "
    "1);"
    "insert into IP_FILTER values (3, 0, '10.0.0.1', '0.0.0.0', 1), (4, 0, '10.0.0.2', '0.0.0.0', "
    "1);"
    "insert into PORT_FILTER values (3, 0, 80, 0, 1), (4, 0, 443, 0, 1);"
    "insert into HOSTS values (3, '8.8.8.8', 1, 2, '2014-03-05 10:00:00'),"
    " (4, '8.8.4.4', 1, 2, '2014-03-05 10:00:00');"
    "insert into HISTORY values (3, '2014-03-05', 1, 2), (4, '2014-03-05', 1, 2);"
    "insert into HOSTNAMES values ('8.8.8.8', 'dns.example');";
const char* const kFilterTables[] = {"MAIN", "IP_FILTER", "PORT_FILTER", "HOSTS", "HISTORY"};

class DatabaseDelete : public OpenDatabase
{
protected:
    void SetUp() override
    {
        Open();
        Fill(kTwoFilters);
    }

    std::string IdsIn(const char* table)
    {
        const std::string sql = std::string("select ID from ") + table + " order by ID";
        return Rows(sql.c_str());
    }
};

TEST_F(DatabaseDelete, RemovingAFilterDeletesItsRowsFromEveryFilterTable)
{
    manager.DeleteFilter(3);
    EXPECT_TRUE(listener.errors.empty());
    for (const char* table : kFilterTables)
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(IdsIn(table), "4");
    }
    EXPECT_EQ(Rows("select * from HOSTNAMES"), "8.8.8.8,dns.example");
}

TEST_F(DatabaseDelete, AFailedFilterRemovalLeavesEveryRowOfTheFilter)
{
    // MAIN goes last: the four tables before it have lost their rows when it refuses.
    Fill("create trigger keep before delete on MAIN begin select raise(abort, 'kept'); end;");
    manager.DeleteFilter(3);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: kept");
    EXPECT_TRUE(listener.errors[0].display);
    for (const char* table : kFilterTables)
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(IdsIn(table), "3;4");
    }
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DatabaseDelete, ClearingHostsOrHistoryDeletesOnlyThoseRowsOfTheFilter)
{
    CFilter filter;
    filter.SetId(3);
    manager.DeleteHosts(filter);
    EXPECT_EQ(IdsIn("HOSTS"), "4");
    EXPECT_EQ(IdsIn("HISTORY"), "3;4");
    manager.DeleteHistory(filter);
    EXPECT_EQ(IdsIn("HISTORY"), "4");
    EXPECT_EQ(IdsIn("MAIN"), "3;4");
    EXPECT_TRUE(listener.errors.empty());
}

TEST_F(DatabaseDelete, ThePurgeKeepsTheLastDaysOfLocalTime)
{
    Fill("delete from HOSTS; delete from HISTORY;");
    // 21:00 in New York is 02:00 of the next day in UTC: a cut-off taken in UTC would drop a
    // day and five hours too many.
    const int64_t now = LocalTime(2024, 1, 20, 21);
    struct Row
    {
        const char* time;
        bool keptFor30Days;
        bool keptFor1Day;
    };
    const Row days[] = {
        {"2023-12-20", false, false}, {"2023-12-21", true, false}, // exactly 30 days before today
        {"2023-12-22", true, false},  {"2024-01-18", true, false},
        {"2024-01-19", true, true}, // yesterday
        {"2024-01-20", true, true},
    };
    const Row hosts[] = {
        {"2023-12-21 20:59:59", false, false}, {"2023-12-21 21:00:00", true, false},
        {"2023-12-21 23:30:00", true, false},  {"2024-01-19 20:59:59", true, false},
        {"2024-01-19 21:00:00", true, true},   {"2024-01-20 20:00:00", true, true},
    };
    struct Case
    {
        int keepDays;
        bool Row::*kept;
    };
    // A limit below one day keeps one day, like the settings do.
    const Case cases[] = {
        {30, &Row::keptFor30Days}, {1, &Row::keptFor1Day}, {0, &Row::keptFor1Day}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keepDays);
        std::string keptDays;
        std::string keptHosts;
        for (const Row& day : days)
        {
            Fill(("insert into HISTORY values (3, '" + std::string(day.time) + "', 1, 2)").c_str());
            if (day.*c.kept)
                keptDays += (keptDays.empty() ? "" : ";") + std::string(day.time);
        }
        for (const Row& host : hosts)
        {
            Fill(("insert into HOSTS values (3, '8.8.8.8', 1, 2, '" + std::string(host.time) + "')")
                     .c_str());
            if (host.*c.kept)
                keptHosts += (keptHosts.empty() ? "" : ";") + std::string(host.time);
        }

        manager.DeleteExpired(c.keepDays, now);
        EXPECT_EQ(Rows("select ID_DATE from HISTORY order by ID_DATE"), keptDays);
        EXPECT_EQ(Rows("select UPDATED from HOSTS order by UPDATED"), keptHosts);
        Fill("delete from HOSTS; delete from HISTORY;");
    }
    // Other rows are no business of the purge.
    EXPECT_EQ(IdsIn("MAIN"), "3;4");
    EXPECT_EQ(Rows("select count(*) from HOSTNAMES"), "1");
    EXPECT_TRUE(listener.errors.empty());
}

TEST_F(DatabaseDelete, ThePurgeReadsItsLimitAsUnsignedAndKeepsEverythingForAVeryLongOne)
{
    // The limit is the setting as stored, an unsigned 32-bit number of days; one beyond any row's
    // age, such as a hand-set 0xFFFFFFFF for "forever", purges nothing.
    const int64_t now = LocalTime(2024, 1, 20, 12);
    struct Case
    {
        uint32_t keepDays;
        const char* keptDays;
        const char* keptHosts;
    };
    const Case cases[] = {
        {0, "", ""}, // at least one day, as the settings read it
        {1, "", ""},
        {365, "2024-01-10", "2024-01-10 12:00:00"},
        {1000, "2022-12-16;2024-01-10", "2022-12-16 12:00:00;2024-01-10 12:00:00"},
        {0x7FFFFFFF, "2022-12-16;2024-01-10", "2022-12-16 12:00:00;2024-01-10 12:00:00"},
        {0x80000000, "2022-12-16;2024-01-10", "2022-12-16 12:00:00;2024-01-10 12:00:00"},
        {0xFFFFFFFF, "2022-12-16;2024-01-10", "2022-12-16 12:00:00;2024-01-10 12:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keepDays);
        // Rows 10 and 400 days old.
        Fill("delete from HOSTS; delete from HISTORY;"
             "insert into HISTORY values (3, '2024-01-10', 1, 2), (3, '2022-12-16', 1, 2);"
             "insert into HOSTS values (3, '8.8.8.8', 1, 2, '2024-01-10 12:00:00'),"
             " (3, '8.8.4.4', 1, 2, '2022-12-16 12:00:00');");
        manager.DeleteExpired(c.keepDays, now);
        EXPECT_EQ(Rows("select ID_DATE from HISTORY order by ID_DATE"), c.keptDays);
        EXPECT_EQ(Rows("select UPDATED from HOSTS order by UPDATED"), c.keptHosts);
    }
    EXPECT_TRUE(listener.errors.empty());
}

TEST_F(DatabaseDelete, ThePurgeCountsCalendarDaysAcrossTheChangeToSummerTime)
{
    Fill("delete from HOSTS; delete from HISTORY;"
         "insert into HISTORY values (3, '2024-03-09', 1, 2), (3, '2024-03-10', 1, 2);"
         "insert into HOSTS values (3, '8.8.8.8', 1, 2, '2024-03-10 00:30:00'),"
         " (3, '8.8.4.4', 1, 2, '2024-03-10 00:29:59');");
    // Clocks went forward on 2024-03-10 at 02:00: one calendar day before 00:30 on the 11th is
    // 00:30 on the 10th, though only 23 hours lie between them.
    manager.DeleteExpired(1, LocalTime(2024, 3, 11, 0, 30));
    EXPECT_EQ(Rows("select ID_DATE from HISTORY"), "2024-03-10");
    EXPECT_EQ(Rows("select IP from HOSTS"), "8.8.8.8");
    EXPECT_TRUE(listener.errors.empty());
}
} // namespace
