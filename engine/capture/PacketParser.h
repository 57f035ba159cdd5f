// The sink's parsing: one captured Ethernet frame into a PacketItem.
#pragma once

#include "PacketAnalyzer.h"
#include "PacketItem.h"

// Fills item from the frame and returns true, or returns false for a frame too short to hold a
// link header and an IPv4 header (on the wire or in the captured bytes). Reads only captured
// bytes and never throws; nothing else is checked (the capture filter admits only IPv4).
bool ParsePacket(const PacketInfo& packet, PacketItem& item);
