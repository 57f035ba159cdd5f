// What a report shows of the chosen filters: each filter's totals, captured hosts and days,
// copied under the filter's lock so that counting goes on while the report is sorted, formatted
// and written. The report command takes these copies; both report writers read them.
#pragma once

#include "ReportOrder.h"

#include <cstdint>
#include <string>
#include <vector>

class CFilter;

struct ReportHost
{
    uint32_t address = 0;  // network byte order
    std::string cacheName; // the host-name cache's name (UTF-8), empty when it has none
    std::string country;   // the country's name (ANSI code page), empty when unknown
    double received = 0;
    double sent = 0;
    int64_t lastUpdate = 0; // seconds since 1970; 0 for a host never counted
};

struct ReportDay
{
    int64_t day = 0; // local midnight, seconds since 1970
    double received = 0;
    double sent = 0;
};

struct ReportFilter
{
    std::wstring name;
    std::wstring address; // what the filter's host type says: "My computer", the IP or the MAC
    double received = 0;
    double sent = 0;
    std::vector<ReportHost> hosts; // in the filter's order of arrival until sorted
    std::vector<ReportDay> days;
};

// A header cell: a column of one of the main view's lists.
struct ReportColumn
{
    std::wstring heading;
    int format = 0; // LVCFMT_LEFT, LVCFMT_CENTER or LVCFMT_RIGHT
};

// One run of the report command.
struct Report
{
    std::wstring path;                 // the file the user chose
    std::vector<ReportFilter> filters; // the chosen filters, in the order of the choice
    std::vector<size_t> summaryOrder;  // indexes into filters, as the filter list shows them
    ReportOrder order;
    std::vector<ReportColumn> filterColumns; // the summary table's header
    std::vector<ReportColumn> hostColumns;
    std::vector<ReportColumn> historyColumns;
};

// Copies a filter's totals, hosts and days under its lock (and nothing more: the lock is held
// for the copy only), then adds each host's name from the host-name cache and its country.
ReportFilter TakeReportFilter(CFilter& filter);

// The text of a host's "Host Name" cell (UTF-8): the cache's name, or the dotted address when the
// cache has none. The cell shows it and the "Host Name" order sorts by it.
std::string ReportHostName(const ReportHost& host);

// The summary's "Address" text of a filter's host; the caller holds the filter's lock.
std::wstring ReportAddressText(const CFilter& filter);
