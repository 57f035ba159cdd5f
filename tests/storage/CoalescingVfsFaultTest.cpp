// The write-joining file layer over a layer that fails on demand: a save whose write fails
// anywhere is reported and rolled back, as it is without the layer. A process of its own, as
// the failing layer must lie beneath the first connection's.
#include "CoalescingVfs.h"
#include "DatabaseTestSupport.h"
#include "FaultVfs.h"
#include "FilterFactory.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int64_t kTime = 1400000000;

// A save larger than the page cache, without making one that large: every page cache holds
// only a few pages before it writes changed ones out. SQLite's own cache, asked for a new page
// when it may say no, says no beyond kCachedPages; and each connection spills beyond as many.
constexpr int kCachedPages = 50;
sqlite3_pcache_methods2 g_pageCache;

sqlite3_pcache_page* FetchSparingly(sqlite3_pcache* cache, unsigned key, int createFlag)
{
    if (createFlag == 1 && g_pageCache.xPagecount(cache) > kCachedPages)
        createFlag = 0;
    return g_pageCache.xFetch(cache, key, createFlag);
}

void ShrinkPageCaches()
{
    sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &g_pageCache);
    static sqlite3_pcache_methods2 sparing = g_pageCache;
    sparing.xFetch = FetchSparingly;
    sqlite3_config(SQLITE_CONFIG_PCACHE2, &sparing);
}

// The database file's writes counted when the last commit began: pages written out before.
int g_writtenBeforeCommit = 0;

int CountWrittenBeforeCommit(void*)
{
    g_writtenBeforeCommit = FaultVfs::DatabaseWritesCounted();
    return 0;
}

int SpillEarly(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_exec(db, "pragma cache_spill = 50;", nullptr, nullptr, nullptr);
    sqlite3_commit_hook(db, CountWrittenBeforeCommit, nullptr);
    return SQLITE_OK;
}

// What one save left: the failures reported, and whether it marked any record written.
struct Outcome
{
    int writes = 0; // to database files and journals
    std::vector<ReportedError> errors;
    bool anythingMarked = false;
};

constexpr uint32_t kNewHosts = 4000;
constexpr uint32_t kStoredHosts = 4000;
constexpr uint32_t kFirstStored = 100001;

// Saves filter 1 into the file at path, with a day and its hosts: with stored set, first
// kNewHosts new ones, then kStoredHosts that the file holds already, counted again; otherwise
// these as new ones, as the file gets them first. The save inserts rows onto new pages and
// writes them out, then changes rows on pages the file had, which SQLite journals first.
Outcome SaveFilter(const std::string& path, bool stored, int failAt)
{
    RecordingListener listener;
    CDatabaseManager manager;
    manager.SetListener(&listener);
    EXPECT_TRUE(manager.Open(path.c_str()));

    CFilterFactory registry;
    std::unique_ptr<Filter> made = registry.CreateFilter();
    auto& filter = static_cast<CFilter&>(*made);
    filter.SetId(1);
    filter.SetName("Busy");
    filter.SetEnabled(true);
    filter.SetStored(stored);
    registry.AddFilter(std::move(made));
    auto count = [&](uint32_t address, bool inFile)
    {
        CFilterHost* host = filter.GetHosts().FindOrAdd(address);
        host->SetIp(address);
        host->SetReceived(1000.0 + address + (inFile ? 1 : 0));
        host->SetLastUpdate(kTime);
        host->SetFilter(&filter);
        host->SetStored(inFile);
    };
    if (stored)
        for (uint32_t address = 1; address <= kNewHosts; ++address)
            count(address, false);
    for (uint32_t address = kFirstStored; address < kFirstStored + kStoredHosts; ++address)
        count(address, stored);
    filter.GetHistory().AddTraffic(1000, 0, kTime);
    filter.GetHistoryItem(0)->SetStored(stored);

    FaultVfs::FailWrite(failAt);
    manager.SaveAll(registry);
    const int writes = FaultVfs::WritesCounted();
    FaultVfs::FailWrite(0);
    manager.Close();

    Outcome outcome;
    outcome.writes = writes;
    outcome.errors = listener.errors;
    const IFilterHistory* day = filter.GetHistoryItem(0);
    outcome.anythingMarked =
        !day->IsModified() || day->IsStored() != stored || filter.IsStored() != stored;
    for (int i = 0; i < filter.GetHostCount(); ++i)
    {
        const IFilterHost* host = filter.GetHost(i);
        if (!host->IsModified() || host->IsStored() != (stored && host->GetIp() >= kFirstStored))
            outcome.anythingMarked = true;
    }
    return outcome;
}

TEST(CoalescingVfsFault, EveryFailedWriteOfASaveThatSpillsIsReportedAndRolledBack)
{
    ShrinkPageCaches(); // before SQLite starts up
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(SpillEarly));
    FaultVfs::Install();
    ASSERT_NE(CoalescingVfsName(), nullptr);

    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    const Outcome first = SaveFilter(path, false, 0);
    ASSERT_TRUE(first.errors.empty()) << first.errors[0].text;
    std::string before;
    {
        CTarnSQLiteDB db;
        db.OpenFile(path.c_str());
        before = DumpDatabase(db);
    }
    const std::string file = TempFolder::ReadBytes(path);

    // The save without a failure, to count its writes.
    const Outcome saved = SaveFilter(path, true, 0);
    ASSERT_TRUE(saved.errors.empty()) << saved.errors[0].text;
    ASSERT_TRUE(saved.anythingMarked);
    const int writes = saved.writes;
    ASSERT_GT(g_writtenBeforeCommit, 0) << "the save never wrote pages out before its commit";

    for (int failAt = 1; failAt <= writes; ++failAt)
    {
        SCOPED_TRACE("write " + std::to_string(failAt) + " of " + std::to_string(writes));
        TempFolder::WriteBytes(path, file);
        const Outcome failed = SaveFilter(path, true, failAt);
        EXPECT_FALSE(failed.errors.empty()) << "the failure was never reported";
        EXPECT_FALSE(failed.anythingMarked);

        CTarnSQLiteDB db;
        db.OpenFile(path.c_str());
        EXPECT_EQ(SqlRows(db, "pragma integrity_check"), "ok");
        EXPECT_EQ(DumpDatabase(db), before);
        if (HasFailure())
            break;
    }
}
} // namespace
