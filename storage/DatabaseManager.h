// The process-wide keeper of the database file "traffic.db": it owns the one connection, is
// itself the lock of every database operation whichever thread calls, creates and upgrades the
// tables when the file is opened, and hands every failure to a listener instead of throwing.
// The main view opens it at start-up; loading and saving filters go through it too.
#pragma once

#include "DatabaseListener.h"
#include "FilterStore.h"
#include "HostNameStore.h"
#include "TarnLocker.h"
#include "TarnSQLiteDB.h"
#include "TarnSQLiteException.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CFilter;
class CFilterFactory;
class CFilterWriter;
class Filter;
class IFilterManager;
class IResolveCache;

// The lock comes before the filter registry's and any filter's: take it first, never while
// holding one of those.
class CDatabaseManager : public CTarnLocker, public IHostNameStore, public IFilterStore
{
public:
    // The schema version this program writes into INFO.
    static constexpr const char* kSchemaVersion = "2.9.0";
    // The version the manager reports after converting the older layout during Open; loading
    // then takes each filter's host type from its address alone.
    static constexpr const char* kMigratedVersion = "2.3.0.0";

    static CDatabaseManager& Instance();

    CDatabaseManager() = default;
    ~CDatabaseManager() override = default;

    CDatabaseManager(const CDatabaseManager&) = delete;
    CDatabaseManager& operator=(const CDatabaseManager&) = delete;

    // The filter registry writes and removes filters under this lock.
    CTarnLocker& GetStoreLock() override { return *this; }

    // Not owned. Until one is set, failures are dropped silently. A failure is told to the
    // listener that was set when it happened, after the operation released its lock level.
    void SetListener(IDatabaseListener* listener);
    IDatabaseListener* GetListener();

    // Opens or creates the file (path in UTF-8) and brings its tables up to date: missing tables
    // are created, and a file of the older layout (a PORT column in MAIN) is converted, its port
    // becoming a port rule. Everything the check writes lands in one transaction, so a failure
    // leaves the file as it was and the next open tries again. Failures are reported with the
    // show flag set, and leave the manager closed: a file that is not a database, or whose
    // tables could not be brought up to date, is never written. True when the file is open and
    // its tables are in order. The lookup indexes of the saves are added where missing; they
    // only speed saving up, so a file that cannot take them (read-only, or locked by another
    // program) opens all the same, and the next save tries again.
    bool Open(const char* path);
    bool IsOpen();
    // Closes the connection; every later operation fails with "Database not open". The main view
    // closes a file whose check or load failed, so that nothing is ever written into it.
    void Close();

    // The schema version as the last Open left it: kSchemaVersion for a new or current file, the
    // stored text when the file held another one, kMigratedVersion after a conversion.
    std::string GetVersion();

    // Loading at start-up, before any other thread of the system runs: one filter per MAIN row,
    // registered with filters, each with its rules, days and hosts; and the names of earlier
    // runs into the resolver's cache. Each is true when everything was read. A failure anywhere
    // ends the load, reported once with the show flag, and leaves what was read so far: the
    // records not read would come back as new ones and be written beside the rows already
    // there, so the main view closes a file whose load failed as it closes one that failed to
    // open.
    bool LoadFilters(IFilterManager& filters);
    bool LoadHostNames(IResolveCache& cache);

    // Queues a name the resolver found (address in network byte order, name UTF-8). The queue
    // is written when at least 100 names wait and more than 600 s have passed since the last
    // write (the first name of a run starts that clock); otherwise at shutdown. now: seconds
    // since 1970.
    void AddHostName(uint32_t address, const char* name) override;
    void AddHostName(uint32_t address, const char* name, int64_t now);
    // Writes every queued name in one transaction and empties the queue; after a failure
    // (reported without the show flag) nothing is written and every name stays queued.
    void FlushHostNames();

    // Removes every row of the filter id from the five filter tables, all or none.
    void DeleteFilter(int id) override;
    // The Clear commands: the filter's HOSTS or HISTORY rows.
    void DeleteHosts(Filter& filter);
    void DeleteHistory(Filter& filter);
    // The retention purge: HOSTS rows last updated, and HISTORY days, more than keepDays (at
    // least 1) calendar days before the local time now (seconds since 1970), compared in local
    // time as the rows are written. A limit beyond any date a row can hold keeps everything.
    // Reported without the show flag.
    void DeleteExpired(uint32_t keepDays);
    void DeleteExpired(uint32_t keepDays, int64_t now);

    // Saving. Each write lands in one transaction; the records it wrote are marked stored (days
    // and hosts also not modified) only once it is committed, and a failed one leaves the file
    // and the marks as they were, so the next save writes the same again. A stored record whose
    // row is missing is inserted. Every save takes the filter's lock itself, only to copy what it
    // writes and to set the marks after; a caller that holds it must have taken this manager's
    // lock first.
    // Every registered filter's row, its new or changed days and, when it keeps hosts, its
    // changed hosts: one transaction per filter. A record that counted while it was written
    // stays modified for the next save. Reports without the show flag, as the saver thread runs
    // it. Adds the lookup indexes where the open could not.
    void SaveAll(CFilterFactory& registry);
    void SaveFilter(Filter& filter) override; // the MAIN row; reports without the show flag
    // Replace the filter's IP_FILTER or PORT_FILTER rows with its rules, in rule order. Run on
    // the user's command: reported with the show flag.
    void SaveIpParams(Filter& filter) override;
    void SavePortParams(Filter& filter) override;
    void SaveHistory(Filter& filter); // new or modified days; without the show flag
    void SaveHosts(Filter& filter);   // modified hosts; without the show flag

private:
    struct HostNameItem
    {
        uint32_t address; // network byte order
        std::string name;
    };

    // Runs operation under the lock. A wrapper failure ends it: the lock level is released, then
    // the listener hears of it with the show flag display. Returns whether the operation ended
    // without failure.
    template <typename Operation> bool Run(bool display, Operation&& operation);
    static void Report(IDatabaseListener* listener, const CTarnSQLiteException& failure,
                       bool display);

    // Writes parts of the filter (CFilterSnapshot::Parts) in one transaction and marks them.
    bool Save(CFilter& filter, unsigned parts, CFilterWriter& writer);

    // The parts of LoadFilters; they throw.
    void LoadFilterParams(Filter& filter);
    void LoadHistory(Filter& filter);
    void LoadHosts(Filter& filter);

    void CheckTables();
    void CreateIndexes();
    void SizePageCache();
    std::string ReadStoredVersion();
    void MigrateOlderLayout();
    void InsertHostName(CTarnSQLiteStatement& insert, const HostNameItem& item);

    CTarnSQLiteDB m_db;
    IDatabaseListener* m_pListener = nullptr;
    std::string m_version = kSchemaVersion;
    std::vector<HostNameItem> m_pendingNames; // resolved names waiting for HOSTNAMES
    std::optional<int64_t> m_lastNameWrite;   // set by the run's first name
    bool m_bIndexesMissing = false;           // their creation failed; the next save tries again
};

template <typename Operation> bool CDatabaseManager::Run(bool display, Operation&& operation)
{
    std::optional<CTarnSQLiteException> failure;
    IDatabaseListener* listener = nullptr;
    {
        CTarnLocker::Guard hold(*this);
        try
        {
            operation();
            return true;
        }
        catch (const CTarnSQLiteException& error)
        {
            failure.emplace(error);
            listener = m_pListener;
        }
    }
    Report(listener, *failure, display);
    return false;
}
