// Reading the system's IPv4 address table.
#include "IpAddrTable.h"

#include <iterator>
#include <vector>

DWORD CIpAddrTable::Refresh()
{
    ULONG size = 0;
    // Asked with no buffer, the call only reports the size needed; any answer other than
    // ERROR_INSUFFICIENT_BUFFER is returned with the table untouched.
    DWORD result = GetIpAddrTable(nullptr, &size, TRUE);
    if (result != ERROR_INSUFFICIENT_BUFFER)
        return result;

    std::vector<unsigned char> buffer(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    result = GetIpAddrTable(table, &size, TRUE);
    if (result != NO_ERROR)
        return result;

    // Cleared only after the second call succeeded, so a failure keeps the previous rows.
    m_rows.clear();
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        m_rows[table->table[i].dwAddr] = table->table[i]; // a later row of an address wins
    return result;
}

bool CIpAddrTable::GetEntry(size_t position, MIB_IPADDRROW& row) const
{
    if (position >= m_rows.size())
        return false;
    // std::next steps through the map one row at a time.
    row = std::next(m_rows.begin(), static_cast<std::ptrdiff_t>(position))->second;
    return true;
}
