/*
 * Tests ParseDbTime by printing its result back as local time and comparing the text. A date and
 * time read with withTime set comes back unchanged, a date read without it lands on local
 * midnight, and empty, incomplete or out-of-range text gives 0.
 */
#include "DbTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace
{
// time as the database writes it: local time, "%Y-%m-%d %H:%M:%S".
std::string LocalText(int64_t time)
{
    // If localtime cannot represent the value, it returns null, and "(none)" then fails the
    // comparison instead of crashing.
    const std::time_t value = static_cast<std::time_t>(time);
    const std::tm* fields = std::localtime(&value);
    if (!fields)
        return "(none)";
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", fields);
    return text;
}

TEST(DbTime, ReadsTheLocalTimeThatTheTextNames)
{
    const char* const texts[] = {
        "2014-03-05 17:04:09", "2014-07-15 12:30:00", "1999-12-31 23:59:59",
        "2024-02-29 00:00:00", "2038-01-19 03:14:08",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Parsing and printing both use local time, so the check holds in any time zone.
        EXPECT_EQ(LocalText(ParseDbTime(text, true)), text);
    }
}

TEST(DbTime, ADayIsItsLocalMidnight)
{
    EXPECT_EQ(LocalText(ParseDbTime("2014-03-05", false)), "2014-03-05 00:00:00");
    // Without withTime the time of day is dropped, so 17:04:09 and no time give the same value.
    EXPECT_EQ(ParseDbTime("2014-03-05 17:04:09", false), ParseDbTime("2014-03-05", false));
}

TEST(DbTime, TextThatNamesNoTimeGivesZero)
{
    struct Case
    {
        const char* text;
        bool withTime;
    };
    const Case cases[] = {
        {"", false},
        {"", true},
        {"1899-12-31", false},
        {"2014-13-01", false},
        {"2014-00-10", false},
        {"2014-03-00", false},
        {"2014-03-32", false},
        {"2014-03-05 24:00:00", true},
        {"2014-03-05 23:60:00", true},
        {"2014-03-05 23:59:60", true},
        {"2014", false},
        {"2014-03", false},
        {"yesterday", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDbTime(c.text, c.withTime), 0);
    }
}
} // namespace
