// Runs a whole test program in one fixed Windows-style time zone, and reads local times in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace testtime
{
// Set before any test, once: Wine's C runtime reads only Windows-style zones and keeps the
// daylight-saving dates of the first zone it used, so switching zones between tests would not
// take.
class EasternTime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        _putenv_s("TZ", "EST5EDT");
        _tzset();
    }
};
inline const auto* const kEasternTime = ::testing::AddGlobalTestEnvironment(new EasternTime);

// Seconds since 1970 of a local time in that zone.
inline int64_t LocalTime(int year, int month, int day, int hour, int minute = 0)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return _mktime64(&t);
}
} // namespace testtime
