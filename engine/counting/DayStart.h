// The day key: the local midnight that starts the calendar day of a time. Day records, the
// history list and the retention purge use it.
#pragma once

#include <cstdint>

// The local midnight, in seconds since 1970, of the local day that contains time; a time the C
// library cannot break down into local time is its own day key.
int64_t GetDayStart(int64_t time);

// GetDayStart for a stream of times that mostly fall on one day: it converts only when a time
// leaves the day it found last. Not locked: each user keeps its own under its own lock.
class CDayKeyCache
{
public:
    int64_t GetDayStart(int64_t time);

private:
    int64_t m_dayStart = 0;
    int64_t m_nextDayStart = 0; // the day holds [m_dayStart, m_nextDayStart)
};
