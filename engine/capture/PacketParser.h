// The sink's parsing: one captured Ethernet frame into a PacketItem.
#pragma once

#include "PacketAnalyzer.h"
#include "PacketItem.h"

// Fills item from the frame and returns true, or returns false for a frame too short to hold a
// link header and an IPv4 header (on the wire or in the captured bytes) and for a malformed one:
// IP version other than 4, or IP header length below 20 bytes. Reads only captured bytes and
// never throws; nothing else is checked.
bool ParsePacket(const PacketInfo& packet, PacketItem& item);
