// The process-wide keeper of the database file "traffic.db": it owns the one connection, is
// itself the lock of every database operation whichever thread calls, creates and upgrades the
// tables when the file is opened, and hands every failure to a listener instead of throwing.
// The main view opens it at start-up; loading and saving filters go through it too.
#pragma once

#include "DatabaseListener.h"
#include "TarnLocker.h"
#include "TarnSQLiteDB.h"
#include "TarnSQLiteException.h"

#include <optional>
#include <string>

// The lock comes before the filter registry's and any filter's: take it first, never while
// holding one of those.
class CDatabaseManager : public CTarnLocker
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

    // Not owned. Until one is set, failures are dropped silently.
    void SetListener(IDatabaseListener* listener);
    IDatabaseListener* GetListener() const;

    // Opens or creates the file (path in UTF-8) and brings its tables up to date: missing tables
    // are created, and a file of the older layout (a PORT column in MAIN) is converted, its port
    // becoming a port rule. Everything the check writes lands in one transaction, so a failure
    // leaves the file as it was and the next open tries again. Failures are reported with the
    // show flag set; a file that cannot be opened leaves the manager closed.
    void Open(const char* path);
    bool IsOpen();

    // The schema version as the last Open left it: kSchemaVersion for a new or current file, the
    // stored text when the file held another one, kMigratedVersion after a conversion.
    std::string GetVersion();

private:
    // Runs operation under the lock. A wrapper failure ends it: the lock level is released, then
    // the listener hears of it with the show flag display. Returns whether the operation ended
    // without failure.
    template <typename Operation> bool Run(bool display, Operation&& operation);
    void Report(const CTarnSQLiteException& failure, bool display);

    void CheckTables();
    std::string ReadStoredVersion();
    void MigrateOlderLayout();

    CTarnSQLiteDB m_db;
    IDatabaseListener* m_pListener = nullptr;
    std::string m_version = kSchemaVersion;
};

template <typename Operation> bool CDatabaseManager::Run(bool display, Operation&& operation)
{
    std::optional<CTarnSQLiteException> failure;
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
        }
    }
    Report(*failure, display);
    return false;
}
