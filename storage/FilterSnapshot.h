// What one save writes of a filter, copied under the filter's lock so that the database is
// written without it while the packet worker goes on counting; once the write is committed it
// marks the records it wrote. The database manager's saves take one per filter.
#pragma once

#include "Filter.h"

#include <cstdint>
#include <string>
#include <vector>

class CFilterSnapshot
{
public:
    // The filter's MAIN row, with the columns as the file holds them.
    struct Row
    {
        int id = 0;
        std::string name; // UTF-8
        double received = 0;
        double sent = 0;
        std::string host; // "0.0.0.0", the dotted "Custom IP" address or the MAC text
        int storeHosts = 0;
        int enabled = 0;
        bool stored = false;
    };

    // A day or host as it was when copied. When the marks are set, it is found again by its key
    // and the count of clears of its collection (CHostCacheImpl::GetClearCountHeld): one found
    // after another clear is a new record.
    struct Day
    {
        int64_t day; // the key of the filter's day collection, local midnight
        double received;
        double sent;
        bool stored;
    };
    struct Host
    {
        uint32_t address; // network byte order
        uint32_t clears;
        double received;
        double sent;
        int64_t lastUpdate;
        bool stored;
    };

    enum Parts : unsigned
    {
        kRow = 1,
        kDays = 2,
        kHosts = 4, // only of a filter that keeps its hosts
        kAll = kRow | kDays | kHosts,
    };

    // Copies the parts asked for: the row always whole, the days that are new or modified and
    // the hosts that are modified. Takes the filter's lock, a bounded number of records at a
    // time, so that the packet worker never waits for more than one such stretch; a record
    // counted between two stretches is copied as it is then, which the next save sees too. The
    // row and the days are copied after the last host, so they hold at least what the hosts
    // add up to.
    static CFilterSnapshot Take(CFilter& filter, unsigned parts);

    // After the copied rows were committed: the filter is stored, every copied day and host
    // that is still in the filter is stored, and those that did not change since the copy are no
    // longer modified. One that counted meanwhile stays modified, so the next save writes what
    // it counted since; one removed meanwhile is left alone. Takes the filter's lock as Take does.
    void MarkWritten(CFilter& filter) const;

    bool IsEmpty() const { return !m_hasRow && days.empty() && hosts.empty(); }
    bool HasRow() const { return m_hasRow; }

    Row row;
    std::vector<Day> days;
    std::vector<Host> hosts;

private:
    void CopyHosts(CFilter& filter, int hostCount);

    bool m_hasRow = false;
    uint32_t m_dayClears = 0;
};
