/*
 * Crash test for saving: each round starts save_loop_child.exe on the same database and progress
 * file, waits until at least one of its saves completes, and kills it after a random delay. The
 * test then opens the file, which rolls back any interrupted write, and checks its integrity, that
 * no key is duplicated, that each filter's totals agree with its hosts and days, and that it holds
 * at least the totals of the last completed save and of the previous round. Child owns the process
 * handle and kills the process on destruction, so a failed assertion never leaves it running.
 */
#include "SqlRows.h"
#include "TarnSQLiteDB.h"
#include "TempFolder.h"
#include "TextConversion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// One line of the child's progress file: the totals of a save that completed.
struct Totals
{
    // Number of the save, then RECV + SENT summed over MAIN, HOSTS and HISTORY, and the HOSTS row
    // count, in the order the child writes them.
    long long save = 0;
    double main = 0;
    double hosts = 0;
    long long hostRows = 0;
    double history = 0;
};

// The last complete line of the progress file, and how many there are.
Totals LastCompletedSave(const std::string& path, int& lines)
{
    const std::string text = TempFolder::ReadBytes(path);
    Totals last;
    lines = 0;
    // Only text up to the last newline is parsed, so a line the child was still writing when
    // killed is ignored; with no newline at all, rfind gives npos, npos + 1 wraps to 0, and
    // nothing is parsed.
    std::istringstream stream(text.substr(0, text.rfind('\n') + 1));
    std::string line;
    while (std::getline(stream, line))
    {
        std::istringstream fields(line);
        Totals totals;
        // A line that does not parse as five numbers is skipped and not counted.
        if (fields >> totals.save >> totals.main >> totals.hosts >> totals.hostRows >>
            totals.history)
        {
            last = totals;
            ++lines;
        }
    }
    return last;
}

Totals FileTotals(CTarnSQLiteDB& db)
{
    Totals totals;
    CTarnSQLiteQuery query = db.RunQuery(
        "select (select ifnull(sum(RECV + SENT), 0) from MAIN),"
        " (select ifnull(sum(RECV + SENT), 0) from HOSTS), (select count(*) from HOSTS),"
        " (select ifnull(sum(RECV + SENT), 0) from HISTORY)");
    totals.main = query.GetDoubleAt(0, 0);
    totals.hosts = query.GetDoubleAt(1, 0);
    totals.hostRows = query.GetIntAt(2, 0);
    totals.history = query.GetDoubleAt(3, 0);
    return totals;
}

std::wstring ChildPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Keeps the folder of the test executable, including its separator, and names the child
    // program in it.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"save_loop_child.exe";
}

class Child
{
public:
    Child(const std::string& database, const std::string& progress)
    {
        // Each path is quoted so that a path containing spaces stays a single argument.
        std::wstring command = L"\"" + ChildPath() + L"\" \"" + FromUtf8(database) + L"\" \"" +
                               FromUtf8(progress) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // The thread handle is closed at once and only the process handle is kept; on failure
        // hProcess is cleared, which is what Started reports.
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &m_process))
            CloseHandle(m_process.hThread);
        else
            m_process.hProcess = nullptr;
    }
    ~Child()
    {
        // Killing in the destructor ends the child even when an ASSERT leaves the scope early.
        if (m_process.hProcess)
        {
            Kill();
            CloseHandle(m_process.hProcess);
        }
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    bool HasExited() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }

    // Ends the process wherever it is, as a crash or a power-off of the program would.
    void Kill()
    {
        TerminateProcess(m_process.hProcess, 9);
        // Waits until the process is gone, so it no longer writes to the files the test then
        // reads.
        WaitForSingleObject(m_process.hProcess, INFINITE);
    }

private:
    PROCESS_INFORMATION m_process{};
};

TEST(DatabaseCrash, AKilledSaveLeavesASoundFileWithEverySaveThatCompleted)
{
    TempFolder folder;
    const std::string database = folder.PathOf("traffic.db");
    const std::string journal = database + "-journal";
    const std::string progress = folder.PathOf("progress.txt");
    std::mt19937 random(std::random_device{}());
    Totals previousFile;
    int killsInsideAWrite = 0;

    for (int round = 1; round <= 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        int linesBefore = 0;
        // Number of completed saves before this child starts, so the wait below detects a new one.
        LastCompletedSave(progress, linesBefore);
        {
            Child child(database, progress);
            ASSERT_TRUE(child.Started());
            // At least one save of this run completes, then the kill comes at a random moment.
            int lines = linesBefore;
            // Polls every 50 ms, at most 600 times (30 s), until a new line appears or the child
            // exits.
            for (int wait = 0; wait < 600 && lines == linesBefore && !child.HasExited(); ++wait)
            {
                std::this_thread::sleep_for(50ms);
                LastCompletedSave(progress, lines);
            }
            ASSERT_FALSE(child.HasExited()) << "the child ended by itself";
            ASSERT_GT(lines, linesBefore) << "no save completed within 30 s";
            // The kill comes 0 to 399 ms after the save was seen, landing at various points of the
            // following saves.
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
            child.Kill();
        }
        int lines = 0;
        const Totals completed = LastCompletedSave(progress, lines);
        // A journal that is left and not empty means the kill came inside a write transaction;
        // these kills are only counted and printed.
        if (GetFileAttributesW(FromUtf8(journal).c_str()) != INVALID_FILE_ATTRIBUTES &&
            !TempFolder::ReadBytes(journal).empty())
            ++killsInsideAWrite;

        // Opening the file rolls back the write the kill interrupted.
        CTarnSQLiteDB db(0);
        db.OpenFile(database.c_str());
        ASSERT_EQ(SqlRows(db, "pragma integrity_check"), "ok");
        // Each duplicate-key query must return no rows at all.
        EXPECT_EQ(SqlRows(db, "select ID from MAIN group by ID having count(*) > 1"), "");
        EXPECT_EQ(SqlRows(db, "select ID, IP from HOSTS group by ID, IP having count(*) > 1"), "");
        EXPECT_EQ(
            SqlRows(db, "select ID, ID_DATE from HISTORY group by ID, ID_DATE having count(*) > 1"),
            "");
        // Each filter's row, days and hosts are saved together: its totals are the sums of its
        // hosts and of its days, whatever the kill interrupted.
        EXPECT_EQ(SqlRows(db, "select ID, RECV + SENT from MAIN where RECV + SENT <>"
                              " (select ifnull(sum(RECV + SENT), 0) from HOSTS where ID = MAIN.ID)"
                              " or RECV + SENT <>"
                              " (select ifnull(sum(RECV + SENT), 0) from HISTORY"
                              " where ID = MAIN.ID)"),
                  "");
        const Totals file = FileTotals(db);
        // The file may hold later saves than the last line records, but never less than that save.
        EXPECT_GE(file.main, completed.main) << "save " << completed.save;
        EXPECT_GE(file.hosts, completed.hosts) << "save " << completed.save;
        EXPECT_GE(file.hostRows, completed.hostRows) << "save " << completed.save;
        EXPECT_GE(file.history, completed.history) << "save " << completed.save;
        // Across rounds, the MAIN totals and the host row count never drop.
        EXPECT_GE(file.main, previousFile.main);
        EXPECT_GE(file.hostRows, previousFile.hostRows);
        previousFile = file;
        // Stops at the first failing round, since every later round builds on the same file.
        if (HasFailure())
            return;
    }
    std::printf("kills that interrupted a write: %d of 20\n", killsInsideAWrite);
}
} // namespace
