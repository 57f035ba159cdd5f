/*
 * Checks the process-wide globals as they stand before start-up: the release string, the
 * registered window message and the instance mutex not yet held.
 */
#include "ProcessGlobals.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProcessGlobals, VersionIsTheRunningRelease)
{
    EXPECT_EQ(g_Version, "2.9.0");
}

TEST(ProcessGlobals, InstanceMessageIsRegisteredBeforeStartUpUnderItsName)
{
    EXPECT_NE(g_InstanceMessage, 0u);
    // Registering an already registered name returns the same message number, so equality shows
    // which name was used.
    EXPECT_EQ(g_InstanceMessage,
              RegisterWindowMessageW(L"TGate-8BFB94D6-CA76-48d9-8EE5-FF17C4950633"));
}

TEST(ProcessGlobals, InstanceMutexIsNotHeldUntilStartUpCreatesIt)
{
    EXPECT_FALSE(g_hInstanceMutex);
}
} // namespace
