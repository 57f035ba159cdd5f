/*
 * Checks that fw::Handle closes its kernel handle when destroyed, on Reset and on Close, passes it
 * on when moved, and treats INVALID_HANDLE_VALUE as holding nothing. Manual-reset events serve as
 * the handles, and a failing GetHandleInformation is taken to mean closed.
 */
#include "Handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// GetHandleInformation fails on a closed handle, so this tells open from closed without touching
// the event.
bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent()
{
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(Handle, ClosesItsHandleWhenDestroyed)
{
    HANDLE raw = NewEvent();
    {
        const fw::Handle handle(raw);
        EXPECT_TRUE(handle);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(Handle, MovingHandsOverOwnership)
{
    HANDLE raw = NewEvent();
    fw::Handle first(raw);
    {
        fw::Handle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), raw);
        fw::Handle third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), raw);
        EXPECT_TRUE(IsOpen(raw));
    }
    // Only third, the last owner, closes the handle at the end of the inner scope; first and
    // second hold nothing by then.
    EXPECT_FALSE(IsOpen(raw));
}

TEST(Handle, ResetClosesTheOldHandleAndKeepsTheNew)
{
    HANDLE old = NewEvent();
    HANDLE fresh = NewEvent();
    fw::Handle handle(old);
    handle.Reset(fresh);
    EXPECT_FALSE(IsOpen(old));
    EXPECT_TRUE(IsOpen(fresh));
    handle.Close();
    EXPECT_FALSE(IsOpen(fresh));
    EXPECT_FALSE(handle);
}

TEST(Handle, InvalidHandleValueCountsAsNone)
{
    // INVALID_HANDLE_VALUE is not null, yet the wrapper still reports that it holds nothing.
    const fw::Handle handle(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(handle);
}
} // namespace
