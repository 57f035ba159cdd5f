// This computer's IPv4 address table, from which the default filters take their subnets.
#pragma once

// iphlpapi.h needs winsock2.h, which must come before windows.h.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstddef>
#include <cstdint>
#include <map>

class CIpAddrTable
{
public:
    // Reads the system's table. When that fails the table stays as it was; returns the system's
    // code (0 on success).
    DWORD Refresh();

    // The row at a position of the table's order (by the address as held in memory in network
    // byte order, read as a little-endian number: the fourth octet first); false past the end.
    bool GetEntry(size_t position, MIB_IPADDRROW& row) const;
    size_t GetCount() const { return m_rows.size(); }

private:
    std::map<uint32_t, MIB_IPADDRROW> m_rows;
};
