// Comparing and sorting the rows of a report.
#include "ReportOrder.h"

#include "ReportData.h"

#include <winsock2.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
// Negative, 0 or positive; texts compare as unsigned bytes, a prefix first.
template <typename Value> int Compare(const Value& a, const Value& b)
{
    // Uses only operator<, so values that are neither less nor greater compare as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareBytes(const std::string& a, const std::string& b)
{
    // std::string compares through char_traits<char>, which compares as unsigned char.
    const int order = a.compare(b);
    // Clamps compare's result to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Negative, 0 or positive by the key; 0 for a key outside the list.
int CompareHostKeys(const ReportHost& a, const ReportHost& b, int key)
{
    switch (key)
    {
    case 0:
        return Compare(ntohl(a.address), ntohl(b.address));
    case 1:
        return CompareBytes(ReportHostName(a), ReportHostName(b));
    case 2:
        return CompareBytes(a.country, b.country);
    case 3:
        return Compare(a.received, b.received);
    case 4:
        return Compare(a.sent, b.sent);
    case 5:
        return Compare(a.received + a.sent, b.received + b.sent);
    case 6:
        return Compare(a.lastUpdate, b.lastUpdate);
    default:
        return 0;
    }
}

int CompareDayKeys(const ReportDay& a, const ReportDay& b, int key)
{
    switch (key)
    {
    case 0:
        return Compare(a.day, b.day);
    case 1:
        return Compare(a.received, b.received);
    case 2:
        return Compare(a.sent, b.sent);
    case 3:
    // Keys 3 and 4 both sort by the total.
    case 4:
        return Compare(a.received + a.sent, b.received + b.sent);
    default:
        return 0;
    }
}

// Equal keys give false in both directions, so the comparison stays a strict weak ordering and
// stable_sort keeps equal rows in arrival order.
bool Before(int order, int direction)
{
    return direction == 0 ? order < 0 : order > 0;
}
} // namespace

bool CompareReportHosts(const ReportHost& a, const ReportHost& b, const ReportOrder& order)
{
    return Before(CompareHostKeys(a, b, order.hostKey), order.hostDirection);
}

bool CompareReportHistory(const ReportDay& a, const ReportDay& b, const ReportOrder& order)
{
    return Before(CompareDayKeys(a, b, order.historyKey), order.historyDirection);
}

// Hosts and days are sorted independently, each by its own key and direction from the same order.
void SortReportRows(ReportFilter& filter, const ReportOrder& order)
{
    std::stable_sort(filter.hosts.begin(), filter.hosts.end(),
                     [&order](const ReportHost& a, const ReportHost& b)
                     { return CompareReportHosts(a, b, order); });
    std::stable_sort(filter.days.begin(), filter.days.end(),
                     [&order](const ReportDay& a, const ReportDay& b)
                     { return CompareReportHistory(a, b, order); });
}
