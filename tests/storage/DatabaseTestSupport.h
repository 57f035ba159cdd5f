// What the tests of the database manager's operations share: a listener that records every
// reported failure, and a manager opened on a file of its own that the test first fills by SQL.
#pragma once

#include "DatabaseManager.h"
#include "SqlRows.h"
#include "TarnSQLiteException.h"
#include "TempFolder.h"
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ReportedError
{
    std::string text;
    int code;
    bool display;
};

class RecordingListener : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException& error) override
    {
        errors.push_back({ToUtf8(error.GetMessage()), error.GetCode(), error.ShouldDisplay()});
    }

    std::vector<ReportedError> errors;
};

class OpenDatabase : public ::testing::Test
{
protected:
    OpenDatabase() { manager.SetListener(&listener); }

    // Opens the manager on the file, which beforeOpen (SQL) may first build as an older program
    // would have left it; the manager then adds the tables that are missing.
    void Open(const std::string& beforeOpen = std::string())
    {
        {
            CTarnSQLiteDB db;
            db.OpenFile(path.c_str());
            if (!beforeOpen.empty())
                db.RunSql(beforeOpen.c_str());
        }
        manager.Open(path.c_str());
        ASSERT_TRUE(manager.IsOpen());
        ASSERT_TRUE(listener.errors.empty()) << listener.errors[0].text;
        inspect.OpenFile(path.c_str());
    }

    // Writes rows as earlier runs would have left them, through a connection of the test's own.
    void Fill(const char* sql) { inspect.RunSql(sql); }

    std::string Rows(const char* sql) { return SqlRows(inspect, sql); }

    // Whether another connection can write now, that is whether the manager left no
    // transaction open.
    bool OtherCanWrite() { return CanWriteNow(inspect); }

    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    RecordingListener listener;
    CDatabaseManager manager;
    CTarnSQLiteDB inspect{0}; // fails at once on a locked file instead of after a minute
};
