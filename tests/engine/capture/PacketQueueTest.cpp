/*
 * Tests CPacketQueue, where producers Push parsed records and one consumer drains them with
 * TakeAll and blocks in Wait. The tests check that records come out in arrival order, and that
 * Wait is signalled only for a Push into a queue the consumer last found empty. They also check
 * that Wake ends a wait, and that a consumer that drains and then waits loses no wake-up while
 * four producers push at once.
 */
#include "PacketQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Puts the producer number in sourceAddress and the sequence number in totalLength, so the
// consumer can check order per producer without a real packet.
PacketItem Numbered(uint32_t producer, uint32_t sequence)
{
    PacketItem item;
    item.sourceAddress = producer;
    item.totalLength = sequence;
    return item;
}

TEST(PacketQueue, HandsOutRecordsInArrivalOrder)
{
    CPacketQueue queue;
    for (uint32_t i = 0; i < 5; ++i)
        queue.Push(Numbered(0, i));
    std::vector<PacketItem> batch;
    ASSERT_TRUE(queue.TakeAll(batch));
    ASSERT_EQ(batch.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(batch[i].totalLength, i);
    batch.clear();
    EXPECT_FALSE(queue.TakeAll(batch));
    queue.Push(Numbered(0, 5));
    ASSERT_TRUE(queue.TakeAll(batch));
    EXPECT_EQ(batch.size(), 1u);
}

TEST(PacketQueue, SignalsOnlyAConsumerThatFoundTheQueueEmpty)
{
    CPacketQueue queue;
    std::vector<PacketItem> batch;
    // Nothing has been pushed, so there is no signal, and a zero time-out returns false.
    EXPECT_FALSE(queue.Wait(0));
    queue.Push(Numbered(0, 1)); // a new queue counts as drained
    EXPECT_TRUE(queue.Wait(0));
    queue.Push(Numbered(0, 2)); // the consumer has not drained since: it takes this first
    EXPECT_FALSE(queue.Wait(0));

    ASSERT_TRUE(queue.TakeAll(batch));
    batch.clear();
    queue.Push(Numbered(0, 3)); // taken, but not found empty: no signal yet
    EXPECT_FALSE(queue.Wait(0));
    ASSERT_TRUE(queue.TakeAll(batch));
    batch.clear();
    // This TakeAll finds the queue empty and returns false. Only that re-arms the signal, so the
    // next Push wakes the consumer.
    ASSERT_FALSE(queue.TakeAll(batch));
    queue.Push(Numbered(0, 4));
    EXPECT_TRUE(queue.Wait(0));
}

TEST(PacketQueue, WakeEndsAWait)
{
    CPacketQueue queue;
    queue.Wake();
    EXPECT_TRUE(queue.Wait(0));
}

TEST(PacketQueue, ConsumerThatDrainsBeforeWaitingMissesNothingFromManyProducers)
{
    // A lost wake-up would leave the consumer waiting with records queued: it would hit the long
    // time-out, which the test counts as a failure.
    constexpr uint32_t kProducers = 4, kPerProducer = 20000;
    CPacketQueue queue;
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (uint32_t i = 0; i < kPerProducer; ++i)
                queue.Push(Numbered(p, i));
        });

    std::vector<uint32_t> next(kProducers, 0);
    uint32_t received = 0, timeouts = 0, outOfOrder = 0;
    std::vector<PacketItem> batch;
    // Stops once every record has arrived, or after the first wait that timed out.
    while (received < kProducers * kPerProducer && timeouts == 0)
    {
        while (queue.TakeAll(batch))
        {
            for (const PacketItem& item : batch)
            {
                // next[p] is the sequence expected next from producer p. The range check comes
                // first so the index stays valid, and the post-increment advances next[p] whether
                // or not the record matched.
                if (item.sourceAddress >= kProducers ||
                    item.totalLength != next[item.sourceAddress]++)
                    ++outOfOrder;
                ++received;
            }
            batch.clear();
        }
        // Waits only while records are still due. After the last record no Push would signal, and
        // the wait would run to the long time-out and count as a failure.
        if (received < kProducers * kPerProducer && !queue.Wait(10000))
            ++timeouts;
    }
    for (auto& producer : producers)
        producer.join();
    EXPECT_EQ(timeouts, 0u);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(received, kProducers * kPerProducer);
}
} // namespace
