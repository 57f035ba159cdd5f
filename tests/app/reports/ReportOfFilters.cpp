// The report of filters for the report tests and benchmark.
#include "ReportOfFilters.h"

#include "ReportOrder.h"

#include <commctrl.h>

Report ReportOfFilters(const std::wstring& path,
                       const std::vector<std::unique_ptr<CFilter>>& filters, size_t count)
{
    Report report;
    report.path = path;
    // These are the headers and list formats of the three lists. The writers take each column's
    // alignment from its LVCFMT value.
    report.filterColumns = {{L"#", LVCFMT_CENTER},     {L"Filter Name", LVCFMT_LEFT},
                            {L"Address", LVCFMT_LEFT}, {L"Received", LVCFMT_RIGHT},
                            {L"Sent", LVCFMT_RIGHT},   {L"Total", LVCFMT_RIGHT}};
    report.hostColumns = {{L"IP Address", LVCFMT_LEFT}, {L"Hostname", LVCFMT_LEFT},
                          {L"Country", LVCFMT_LEFT},    {L"Received", LVCFMT_RIGHT},
                          {L"Sent", LVCFMT_RIGHT},      {L"Total", LVCFMT_RIGHT},
                          {L"Last Update", LVCFMT_LEFT}};
    report.historyColumns = {{L"Date", LVCFMT_LEFT},
                             {L"Received", LVCFMT_RIGHT},
                             {L"Sent", LVCFMT_RIGHT},
                             {L"Total", LVCFMT_RIGHT}};
    for (size_t i = 0; i < count; ++i)
    {
        // The summary keeps the filters' own order: index i is row i.
        report.summaryOrder.push_back(i);
        // Each filter's rows are copied and then sorted by report.order, which still holds its
        // defaults here.
        report.filters.push_back(TakeReportFilter(*filters[i]));
        SortReportRows(report.filters.back(), report.order);
    }
    return report;
}
