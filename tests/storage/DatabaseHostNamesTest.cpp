#include "DatabaseTestSupport.h"

#include <winsock2.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int64_t kRunStart = 1700000000; // an arbitrary clock reading for the run's first name

uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// The n-th of a run's distinct addresses, 10.0.x.y.
uint32_t NthAddress(int n)
{
    return htonl(0x0A000000u | static_cast<uint32_t>(n + 1));
}

// HOSTNAMES refuses the names listed in REFUSED. Made before the manager opens the file: a
// schema changed by another connection makes the manager's next statement fail once.
const char kRefusingHostNames[] =
    "create table HOSTNAMES(HOST char(16), NAME text);"
    "create table REFUSED(NAME text);"
    "create trigger refuse before insert on HOSTNAMES when new.NAME in (select NAME from REFUSED) "
    "begin select raise(abort, 'name refused'); end;";

// Notes, at each failure it hears of, whether another thread could take the database's lock
// then (waiting at most a second for it): the thread that reports must not hold it.
class LockProbingListener : public IDatabaseListener
{
public:
    explicit LockProbingListener(CDatabaseManager& manager) : m_manager(manager) {}
    ~LockProbingListener()
    {
        for (std::thread& probe : m_probes)
            probe.join();
    }

    void OnDatabaseError(const CTarnException&) override
    {
        auto taken = std::make_shared<std::atomic<bool>>(false);
        m_probes.emplace_back(
            [this, taken]
            {
                m_manager.IsOpen(); // takes the lock
                *taken = true;
            });
        const DWORD start = GetTickCount();
        while (!*taken && GetTickCount() - start < 1000)
            Sleep(1);
        lockFree.push_back(*taken);
    }

    std::vector<bool> lockFree;

private:
    CDatabaseManager& m_manager;
    std::vector<std::thread> m_probes;
};

class DatabaseHostNames : public OpenDatabase
{
protected:
    void SetUp() override { Open(kRefusingHostNames); }

    // Queues count names at the clock reading now.
    void AddNames(int count, int64_t now)
    {
        for (int i = 0; i < count; ++i, ++m_added)
            manager.AddHostName(NthAddress(m_added), "host.example", now);
    }

    std::string WrittenCount() { return Rows("select count(*) from HOSTNAMES"); }

private:
    int m_added = 0;
};

TEST_F(DatabaseHostNames, NamesAreWrittenOnceAHundredWaitAndTenMinutesHavePassed)
{
    struct Batch
    {
        int count;
        int64_t secondsAfterFirst;
        const char* writtenAfter; // rows in HOSTNAMES once the batch is queued
    };
    struct Case
    {
        const char* name;
        std::vector<Batch> batches;
    };
    const Case cases[] = {
        {"99 names after the ten minutes", {{1, 0, "0"}, {98, 601, "0"}}},
        {"the 100th name after the ten minutes writes all",
         {{1, 0, "0"}, {98, 601, "0"}, {1, 601, "100"}}},
        {"150 names within the ten minutes wait for a name after them",
         {{150, 0, "0"}, {1, 599, "0"}, {1, 600, "0"}, {1, 601, "153"}}},
        {"the first name of a run starts the clock and writes nothing", {{120, 0, "0"}}},
        {"a write starts the ten minutes again",
         {{1, 0, "0"}, {99, 601, "100"}, {100, 1000, "100"}, {1, 1201, "100"}, {1, 1202, "202"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDatabaseManager run; // each run has its own clock and queue
        run.SetListener(&listener);
        run.Open(path.c_str());
        Fill("delete from HOSTNAMES");
        int added = 0;
        for (const Batch& batch : c.batches)
        {
            for (int i = 0; i < batch.count; ++i, ++added)
                run.AddHostName(NthAddress(added), "host.example",
                                kRunStart + batch.secondsAfterFirst);
            EXPECT_EQ(WrittenCount(), batch.writtenAfter) << "after " << added << " names";
        }
    }
    EXPECT_TRUE(listener.errors.empty());
}

TEST_F(DatabaseHostNames, AFlushWritesTheDottedAddressAndTheNameInQueueOrder)
{
    manager.AddHostName(Ip("10.0.0.2"), "peer.example", kRunStart);
    manager.AddHostName(Ip("192.168.1.200"), "192.168.1.200", kRunStart);
    manager.FlushHostNames();
    EXPECT_EQ(Rows("select HOST, NAME from HOSTNAMES"),
              "10.0.0.2,peer.example;192.168.1.200,192.168.1.200");

    // The queue is empty now: a second flush writes nothing again.
    manager.FlushHostNames();
    EXPECT_EQ(WrittenCount(), "2");
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(DatabaseHostNames, NamesThatHoldSqlAreStoredAsText)
{
    Fill("insert into MAIN values (1, 'Internet', 0, 0, '0.0.0.0', 1, 1);");
    // Names come from reverse lookups on the network: whoever runs the name server picks them.
    const char* const names[] = {
        "o'brien.example",
        "'); drop table MAIN; --",
        "x', 'y'); delete from MAIN; --",
        "\"quoted\"; select 1;",
    };
    int n = 0;
    for (const char* name : names)
        manager.AddHostName(NthAddress(n++), name, kRunStart);
    manager.FlushHostNames();
    EXPECT_TRUE(listener.errors.empty());

    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string sql = "select NAME from HOSTNAMES where rowid = " + std::to_string(i + 1);
        EXPECT_EQ(Rows(sql.c_str()), names[i]);
    }
    EXPECT_EQ(WrittenCount(), std::to_string(n));
    EXPECT_EQ(Rows("select ID, NAME from MAIN"), "1,Internet");
}

TEST_F(DatabaseHostNames, AFailedBatchIsRolledBackAndKeepsEveryNameForTheNextWrite)
{
    // The table refuses one name, after others of the batch have gone in.
    Fill("insert into REFUSED values ('refused.example');");
    AddNames(1, kRunStart);
    AddNames(50, kRunStart + 601);
    manager.AddHostName(Ip("10.9.9.9"), "refused.example", kRunStart + 601);
    AddNames(47, kRunStart + 601);
    ASSERT_EQ(listener.errors.size(), 0u);
    AddNames(1, kRunStart + 601); // the 100th name: the write fails

    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].text, "SQLITE_CONSTRAINT[19]: name refused");
    EXPECT_FALSE(listener.errors[0].display);
    EXPECT_EQ(WrittenCount(), "0");
    EXPECT_TRUE(OtherCanWrite());

    // The failed write restarted the ten minutes: the next name alone does not write again.
    Fill("delete from REFUSED;");
    AddNames(1, kRunStart + 900);
    EXPECT_EQ(WrittenCount(), "0");
    AddNames(1, kRunStart + 1202);
    EXPECT_EQ(WrittenCount(), "102");
    EXPECT_EQ(Rows("select HOST from HOSTNAMES where NAME = 'refused.example'"), "10.9.9.9");
    EXPECT_EQ(listener.errors.size(), 1u);
}

TEST_F(DatabaseHostNames, TheShutdownFlushWritesWhatAFailedOneKept)
{
    Fill("insert into REFUSED values ('refused.example');");
    AddNames(2, kRunStart);
    manager.AddHostName(Ip("10.9.9.9"), "refused.example", kRunStart);
    manager.FlushHostNames();
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_FALSE(listener.errors[0].display);
    EXPECT_EQ(WrittenCount(), "0");

    Fill("delete from REFUSED;");
    manager.FlushHostNames();
    EXPECT_EQ(WrittenCount(), "3");
    EXPECT_EQ(listener.errors.size(), 1u);
}
} // namespace

namespace
{
TEST_F(DatabaseHostNames, AFailedWriteStartedByANameIsReportedWithoutTheDatabaseLock)
{
    // The resolver's thread hears of it: holding the database meanwhile would stall every
    // thread that saves or loads, and deadlock a listener that waits for one of them.
    LockProbingListener probe(manager);
    manager.SetListener(&probe);
    Fill("insert into REFUSED values ('host.example');");
    AddNames(1, kRunStart);
    AddNames(99, kRunStart + 601); // the 100th name starts the write, which the table refuses
    manager.FlushHostNames();      // as at shutdown
    manager.SetListener(&listener);
    EXPECT_EQ(probe.lockFree, (std::vector<bool>{true, true}));
}
} // namespace
