// A report as the report command hands it to the writers after its dialogs, made of filters that
// no view shows. Used by the report tests and the report benchmark.
#pragma once

#include "Filter.h"
#include "ReportData.h"

#include <memory>
#include <string>
#include <vector>

// The first count filters, each filter's rows taken under its lock and sorted in the default
// order, in that order in the summary; the lists' columns of the main view as the headers.
Report ReportOfFilters(const std::wstring& path,
                       const std::vector<std::unique_ptr<CFilter>>& filters, size_t count);
