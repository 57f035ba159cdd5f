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
