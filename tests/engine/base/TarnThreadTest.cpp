// The thread object: start, wait, release, and the running flag of the start/stop protocol.
#include "TarnThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// A manual-reset event owned for the length of a test.
struct Event
{
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    void Set() { SetEvent(handle); }
    bool WaitFor(DWORD ms) { return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0; }
    HANDLE handle;
};

// A body that runs until it is released; Stop releases it only when asked to.
class Body : public IExecutable
{
public:
    explicit Body(bool stopEnds = true) : m_stopEnds(stopEnds) {}

    void Execute() override
    {
        threadId = GetCurrentThreadId();
        started.Set();
        release.WaitFor(INFINITE);
        finished.Set();
        ++ended; // the body's last touch of itself
    }

    // Waits until count runs have left Execute, so the body may be destroyed.
    bool WaitUntilEnded(int count)
    {
        for (int i = 0; i < 500 && ended < count; ++i)
            Sleep(10);
        return ended == count;
    }

    void Stop() override
    {
        ++stops;
        if (m_stopEnds)
            release.Set();
    }

    Event started, release, finished;
    std::atomic<DWORD> threadId{0};
    std::atomic<int> stops{0};
    std::atomic<int> ended{0};

private:
    bool m_stopEnds;
};

constexpr DWORD kPatience = 5000;

TEST(TarnThread, RunsTheBodyOnItsOwnThread)
{
    Body body;
    CTarnThread thread;
    thread.Start(&body);
    ASSERT_TRUE(body.started.WaitFor(kPatience));
    EXPECT_NE(body.threadId.load(), GetCurrentThreadId());
    EXPECT_EQ(body.threadId.load(), thread.GetId());
    EXPECT_NE(thread.GetHandle(), nullptr);
    body.release.Set();
    EXPECT_TRUE(thread.Wait(kPatience));
}

TEST(TarnThread, NeverStartedThreadHoldsNothingAndIsDestroyedWithoutATarget)
{
    // It has no body to stop: a destructor that reached for one would crash here.
    CTarnThread thread;
    EXPECT_TRUE(thread.Wait(0));
    EXPECT_EQ(thread.GetHandle(), nullptr);
    EXPECT_EQ(thread.GetId(), 0u);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(TarnThread, DestructorStopsTheBodyWithoutWaitingForIt)
{
    Body body(false);
    {
        CTarnThread thread;
        thread.Start(&body);
        ASSERT_TRUE(body.started.WaitFor(kPatience));
    }
    EXPECT_EQ(body.stops, 1);
    EXPECT_FALSE(body.finished.WaitFor(0)); // still running: the destructor did not wait
    body.release.Set();
    EXPECT_TRUE(body.WaitUntilEnded(1));
}

TEST(TarnThread, SecondStartLeavesTheFirstThreadRunningAndStopsOnlyTheCurrentBody)
{
    Body first, second;
    {
        CTarnThread thread;
        thread.Start(&first);
        thread.Start(&second);
        ASSERT_TRUE(first.started.WaitFor(kPatience));
        ASSERT_TRUE(second.started.WaitFor(kPatience));
        EXPECT_NE(first.threadId.load(), second.threadId.load());
    }
    EXPECT_EQ(first.stops, 0);
    EXPECT_EQ(second.stops, 1);
    EXPECT_TRUE(second.WaitUntilEnded(1));
    EXPECT_FALSE(first.finished.WaitFor(0));
    first.release.Set();
    EXPECT_TRUE(first.WaitUntilEnded(1));
}

TEST(TarnThread, RestartingOneBodyRunsItTwiceAndStopsItOnce)
{
    Body body(false);
    {
        CTarnThread thread;
        thread.Start(&body);
        thread.Start(&body);
    }
    EXPECT_EQ(body.stops, 1);
    body.release.Set();
    EXPECT_TRUE(body.WaitUntilEnded(2));
}

TEST(TarnThread, WaitReportsWhenTheBodyHasEnded)
{
    Body body;
    CTarnThread thread;
    thread.Start(&body);
    ASSERT_TRUE(body.started.WaitFor(kPatience));
    EXPECT_FALSE(thread.Wait(0));
    body.release.Set();
    EXPECT_TRUE(thread.Wait(kPatience));
}

TEST(TarnThread, ClosedThreadNoLongerStopsItsBody)
{
    Body body;
    {
        CTarnThread thread;
        thread.Start(&body);
        body.Stop();
        ASSERT_TRUE(thread.Wait(kPatience));
        thread.Close();
        EXPECT_EQ(thread.GetHandle(), nullptr);
    }
    EXPECT_EQ(body.stops, 1);
}
// A looping body of the running-flag protocol that owns its thread, as the capture loops do; held
// at its entry until the test opens the gate.
class LoopingBody : public IExecutable
{
public:
    ~LoopingBody()
    {
        thread.MarkStopped();
        gate.Set();
        thread.Wait(kPatience);
        thread.Close();
    }

    void Execute() override
    {
        gate.WaitFor(INFINITE);
        while (thread.IsRunning())
        {
            ++turns;
            Sleep(1);
        }
        left.Set();
    }

    void Stop() override { thread.MarkStopped(); }

    Event gate, left;
    std::atomic<int> turns{0};
    CTarnThread thread;
};

TEST(TarnThread, IsRunningFromStartOnBeforeTheBodyHasRun)
{
    LoopingBody body;
    body.thread.Start(&body);
    EXPECT_TRUE(body.thread.IsRunning()) << "an owner asking right after Start sees it running";

    body.gate.Set();
    ASSERT_FALSE(body.left.WaitFor(100));
    body.thread.MarkStopped();
    ASSERT_TRUE(body.left.WaitFor(kPatience));
    EXPECT_GT(body.turns, 0);
    EXPECT_TRUE(body.thread.Wait(kPatience));
}

TEST(TarnThread, StopBeforeTheBodysFirstStepIsNotUndoneByTheBody)
{
    LoopingBody body;
    body.thread.Start(&body);
    body.thread.MarkStopped(); // the body has not passed its gate yet
    body.gate.Set();

    ASSERT_TRUE(body.left.WaitFor(kPatience));
    EXPECT_EQ(body.turns, 0);
    EXPECT_FALSE(body.thread.IsRunning());
    EXPECT_TRUE(body.thread.Wait(kPatience));
}
} // namespace
