// Local-time text of the database.
#include "DbTime.h"

#include <ctime>

namespace
{
// The number at offset, read like atoi (blanks, a sign, then digits) and kept as the unsigned
// 16-bit value that atoi's result would give; 0 when there is no digit or the text ends first.
unsigned ReadField(std::string_view text, size_t offset)
{
    size_t i = offset;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFFF;
    return negative ? (0x10000 - value) & 0xFFFF : value;
}
} // namespace

int64_t ParseDbTime(std::string_view text, bool withTime)
{
    const unsigned year = ReadField(text, 0);
    const unsigned month = ReadField(text, 5);
    const unsigned day = ReadField(text, 8);
    const unsigned hour = withTime ? ReadField(text, 11) : 0;
    const unsigned minute = withTime ? ReadField(text, 14) : 0;
    const unsigned second = withTime ? ReadField(text, 17) : 0;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return 0;

    std::tm fields{};
    fields.tm_year = static_cast<int>(year) - 1900;
    fields.tm_mon = static_cast<int>(month) - 1;
    fields.tm_mday = static_cast<int>(day);
    fields.tm_hour = static_cast<int>(hour);
    fields.tm_min = static_cast<int>(minute);
    fields.tm_sec = static_cast<int>(second);
    fields.tm_isdst = -1;
    const std::time_t time = std::mktime(&fields);
    return time == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(time);
}
