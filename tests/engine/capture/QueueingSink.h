// A packet sink for tests, doing what the main view's sink does: parse each frame, then queue it.
#pragma once

#include "PacketParser.h"
#include "PacketQueue.h"

class QueueingSink : public IPacketAnalyzer
{
public:
    explicit QueueingSink(CPacketQueue& queue) : m_queue(queue) {}
    void AnalyzePacket(const PacketInfo& packet) override
    {
        PacketItem item;
        if (ParsePacket(packet, item))
            m_queue.Push(item);
    }
    void OnError(const CTarnException&) override {}

private:
    CPacketQueue& m_queue;
};
