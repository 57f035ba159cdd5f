/*
 * Checks the pending-hosts queue: a host added while it already waits is not queued twice, Take
 * hands hosts out oldest first up to its limit, and a host that was taken, removed by RemoveIf or
 * cleared by RemoveAll can be added again.
 */
#include "PendingHosts.h"

#include <gtest/gtest.h>

namespace
{
TEST(PendingHosts, EachHostWaitsOnceAndTheLongestWaitingComeOutFirst)
{
    CFilterHost hosts[3];
    CPendingHosts pending;
    pending.Add(&hosts[2]);
    pending.Add(&hosts[0]);
    pending.Add(&hosts[2]);
    pending.Add(&hosts[1]);
    EXPECT_EQ(pending.GetCount(), 3u);

    EXPECT_EQ(pending.Take(2), (std::vector<CFilterHost*>{&hosts[2], &hosts[0]}));
    pending.Add(&hosts[2]); // taken out, so it may wait again
    // hosts[1] has waited since before hosts[2] came back, so it comes out ahead of it.
    EXPECT_EQ(pending.Take(10), (std::vector<CFilterHost*>{&hosts[1], &hosts[2]}));
    EXPECT_TRUE(pending.Take(10).empty());
}

TEST(PendingHosts, ForgottenHostsCanWaitAfresh)
{
    CFilterHost hosts[3];
    CPendingHosts pending;
    for (CFilterHost& host : hosts)
        pending.Add(&host);
    pending.RemoveIf([&](CFilterHost* host) { return host != &hosts[1]; });
    EXPECT_EQ(pending.GetCount(), 1u);

    pending.Add(&hosts[0]);
    pending.RemoveAll();
    // hosts[1] was still waiting when RemoveAll ran, so its being taken again shows the clear also
    // forgot that it waited.
    pending.Add(&hosts[1]);
    EXPECT_EQ(pending.Take(10), (std::vector<CFilterHost*>{&hosts[1]}));
}
} // namespace
