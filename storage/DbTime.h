// The times the database keeps as local-time text: days in HISTORY ("%Y-%m-%d") and the last
// packet of a host in HOSTS ("%Y-%m-%d %H:%M:%S"). The database loader reads them back.
#pragma once

#include <cstdint>
#include <string_view>

// The local time that text names, in seconds since 1970, with daylight saving decided by the
// system; without withTime only the date is read and the result is the day's local midnight.
// Fields are read at fixed offsets (year 0, month 5, day 8, hour 11, minute 14, second 17) like
// atoi. Gives 0 for a year below 1900, for fields that do not form a time (month outside 1 to 12,
// day outside 1 to 31, hour above 23, minute or second above 59), for a time the system cannot
// represent, and for empty or short text.
int64_t ParseDbTime(std::string_view text, bool withTime);
