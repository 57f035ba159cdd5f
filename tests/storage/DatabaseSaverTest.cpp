/*
 * Tests CDatabaseSaver, which runs a save callback on a thread of its own when asked. Each test
 * wraps a SaveProbe in the callback, drives Start, RequestSave and Stop from the test thread, and
 * then checks the save count and the worker thread's state. SaveProbe's two events let a test hold
 * a save in the middle, so that requests and stops arrive while one is in progress. Eventually
 * polls for asynchronous results, and ThreadHasEnded checks the worker by its id after Stop or
 * destruction.
 */
#include "DatabaseSaver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// A save that counts its runs and notes its thread; while holdSaves is set, each save waits in
// the middle until released, so a test can act while one is in progress.
class SaveProbe
{
public:
    // Both events are auto-reset and start unsignaled, so each SetEvent wakes a single wait and
    // then clears itself.
    SaveProbe()
        : m_entered(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_release(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~SaveProbe()
    {
        CloseHandle(m_entered);
        CloseHandle(m_release);
    }

    void operator()()
    {
        thread = GetCurrentThreadId();
        ++saves;
        // The count is raised before the hold, so a held save is already counted when
        // WaitUntilInSave returns.
        if (holdSaves)
        {
            SetEvent(m_entered);
            WaitForSingleObject(m_release, INFINITE);
        }
    }

    // Gives up after five seconds instead of hanging the test when no save starts.
    bool WaitUntilInSave() { return WaitForSingleObject(m_entered, 5000) == WAIT_OBJECT_0; }
    void Release() { SetEvent(m_release); }

    std::atomic<int> saves{0};
    std::atomic<bool> holdSaves{false};
    std::atomic<DWORD> thread{0};

private:
    HANDLE m_entered;
    HANDLE m_release;
};

// Waits for a condition that another thread makes true, at most two seconds.
template <typename Condition> bool Eventually(Condition condition)
{
    // 200 tries of 10 ms make the two-second bound; the final call checks once more after the last
    // sleep.
    for (int i = 0; i < 200 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
    return condition();
}

bool ThreadHasEnded(DWORD id)
{
    // An id that can no longer be opened counts as ended; a zero timeout tests the handle without
    // blocking, and a thread handle is signaled once its thread exits.
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!thread)
        return true; // gone altogether
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

TEST(DatabaseSaver, EachRequestGivesOneSaveAndNoRequestNone)
{
    SaveProbe probe;
    CDatabaseSaver saver([&] { probe(); });
    saver.Start();
    EXPECT_TRUE(saver.IsRunning());
    // Gives a body that saves unasked time to show it.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(probe.saves, 0);

    for (int expected : {1, 2})
    {
        SCOPED_TRACE(expected);
        saver.RequestSave();
        EXPECT_TRUE(Eventually([&] { return probe.saves == expected; }));
    }
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(probe.saves, 2);
    // The save must have run on the saver's thread, not on the caller's.
    EXPECT_NE(probe.thread, GetCurrentThreadId());
}

TEST(DatabaseSaver, RequestsDuringASaveGiveAtMostOneFurtherSave)
{
    SaveProbe probe;
    probe.holdSaves = true;
    CDatabaseSaver saver([&] { probe(); });
    saver.Start();
    saver.RequestSave();
    ASSERT_TRUE(probe.WaitUntilInSave());

    // Two requests while the first save is held; the expected total of 2 means they merge into one
    // further save.
    saver.RequestSave();
    saver.RequestSave();
    // Cleared before Release, so the follow-up save runs through without waiting on the event
    // again.
    probe.holdSaves = false;
    probe.Release();

    EXPECT_TRUE(Eventually([&] { return probe.saves == 2; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(probe.saves, 2);
}

TEST(DatabaseSaver, StopWhileWaitingReturnsAtOnceWithoutSaving)
{
    SaveProbe probe;
    CDatabaseSaver saver([&] { probe(); });
    saver.Start();
    std::this_thread::sleep_for(100ms); // the body is waiting by now

    const auto before = std::chrono::steady_clock::now();
    saver.Stop();
    const auto took = std::chrono::steady_clock::now() - before;

    // The bound is 100 ms; the margin absorbs a loaded machine, not a polling body.
    EXPECT_LT(took, 500ms);
    EXPECT_EQ(probe.saves, 0);
    EXPECT_FALSE(saver.IsRunning());
}

TEST(DatabaseSaver, StopDuringASaveWaitsForItAndEndsTheThread)
{
    SaveProbe probe;
    probe.holdSaves = true;
    CDatabaseSaver saver([&] { probe(); });
    saver.Start();
    saver.RequestSave();
    ASSERT_TRUE(probe.WaitUntilInSave());
    saver.RequestSave(); // pending when the stop comes: dropped

    std::atomic<bool> stopped{false};
    std::thread stopper(
        [&]
        {
            saver.Stop();
            stopped = true;
        });
    // With the save still held, Stop must still be blocked after 200 ms.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(stopped);

    probe.holdSaves = false;
    probe.Release();
    stopper.join();
    // A count of 1 shows the pending request was dropped, not run before the thread ended.
    EXPECT_EQ(probe.saves, 1);
    EXPECT_TRUE(ThreadHasEnded(probe.thread));
}

TEST(DatabaseSaver, ARestartRunsOneBodyAfterTheOldOneHasEnded)
{
    SaveProbe probe;
    CDatabaseSaver saver([&] { probe(); });
    saver.Start();
    saver.RequestSave();
    ASSERT_TRUE(Eventually([&] { return probe.saves == 1; }));
    const DWORD first = probe.thread;

    saver.Stop();
    EXPECT_TRUE(ThreadHasEnded(first));
    saver.RequestSave(); // while stopped: not carried into the next run
    saver.Start();
    saver.Start(); // already running: no second body
    // Any leftover request or second body would show up as an extra save within this pause.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe.saves, 1);

    saver.RequestSave();
    EXPECT_TRUE(Eventually([&] { return probe.saves == 2; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe.saves, 2);
    EXPECT_TRUE(saver.IsRunning());
}

TEST(DatabaseSaver, DestroyingARunningSaverEndsItsThread)
{
    SaveProbe probe;
    {
        CDatabaseSaver saver([&] { probe(); });
        saver.Start();
        saver.RequestSave();
        ASSERT_TRUE(Eventually([&] { return probe.saves == 1; }));
    }
    // The destructor must have ended the worker by the time the scope closes.
    EXPECT_TRUE(ThreadHasEnded(probe.thread));
}

TEST(DatabaseSaver, AStopRightAfterTheStartIsNotLost)
{
    SaveProbe probe;
    CDatabaseSaver saver([&] { probe(); });
    // Repeats the pair so that a stop racing the thread's startup has many chances to be lost.
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        saver.Start();
        saver.Stop();
        EXPECT_FALSE(saver.IsRunning());
    }
    EXPECT_EQ(probe.saves, 0);
}
} // namespace
