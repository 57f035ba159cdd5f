// Local-midnight day keys through the C library's thread-safe 64-bit time conversions.
#include "DayStart.h"

#include <ctime>

int64_t GetDayStart(int64_t time)
{
    const __time64_t t = time;
    tm local{};
    if (_localtime64_s(&local, &t) != 0)
        return time;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1; // let the library decide whether midnight was daylight-saving time
    const __time64_t midnight = _mktime64(&local);
    return midnight == -1 ? time : midnight;
}

int64_t CDayKeyCache::GetDayStart(int64_t time)
{
    if (time >= m_dayStart && time < m_nextDayStart)
        return m_dayStart;

    const int64_t dayStart = ::GetDayStart(time);
    // The next midnight lies 23 to 25 hours later; 26 hours from this one is always inside the
    // next day. A key that is not a midnight (unconvertible time) is not cached.
    const int64_t nextDayStart = ::GetDayStart(dayStart + 26 * 3600);
    if (dayStart <= time && nextDayStart > time)
    {
        m_dayStart = dayStart;
        m_nextDayStart = nextDayStart;
    }
    return dayStart;
}
