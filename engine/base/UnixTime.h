// The current time as seconds since 1970 (UTC), for the counting path.
#pragma once

#include <windows.h>

#include <cstdint>

// Read straight from the system clock: the C runtime's time() re-reads the time-zone settings on
// every call, which costs microseconds, and the packet worker asks once per packet.
inline int64_t GetUnixTime()
{
    constexpr int64_t kFileTimeOf1970 = 116444736000000000; // 100 ns units since 1601
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t ticks = static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    return (ticks - kFileTimeOf1970) / 10000000;
}

// GetUnixTime for a stream of events such as packets: reads the system clock at most every
// 100 ms, between reads only the tick count, which costs next to nothing. A time may lag the
// clock by up to 100 ms. Not locked: each user keeps its own.
class CCoarseClock
{
public:
    int64_t Now()
    {
        const ULONGLONG tick = GetTickCount64();
        if (!m_bRead || tick - m_lastRead >= kReadEveryMs)
        {
            m_now = GetUnixTime();
            m_lastRead = tick;
            m_bRead = true;
        }
        return m_now;
    }

private:
    static constexpr ULONGLONG kReadEveryMs = 100;
    ULONGLONG m_lastRead = 0;
    int64_t m_now = 0;
    bool m_bRead = false;
};
