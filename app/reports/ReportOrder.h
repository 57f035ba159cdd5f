// The orders of a report's two tables as the report dialog chose them: the captured hosts by one
// of seven keys, the days by one of four, each ascending or descending. Both report writers sort
// with them.
#pragma once

#include <vector>

struct ReportHost;
struct ReportDay;
struct ReportFilter;

// Key indexes as the report dialog's lists give them; a direction of 0 is ascending, any other
// value descending.
struct ReportOrder
{
    // 0 address, 1 the "Host Name" cell's text, 2 country, 3 received, 4 sent, 5 total, 6 last update
    int hostKey = 5;
    int hostDirection = 1;
    // 0 day, 1 received, 2 sent, 3 and 4 total
    int historyKey = 0;
    int historyDirection = 0;
};

// True when a comes before b. A key outside its list makes every comparison false: the rows
// keep the order they had.
bool CompareReportHosts(const ReportHost& a, const ReportHost& b, const ReportOrder& order);
bool CompareReportHistory(const ReportDay& a, const ReportDay& b, const ReportOrder& order);

// Sorts a filter's hosts and days; rows with equal keys keep their order of arrival.
void SortReportRows(ReportFilter& filter, const ReportOrder& order);
