// The CSV export of a report: for every chosen filter one file of its captured hosts and one of
// its days, as UTF-8 with a byte-order mark so that spreadsheet programs read it as such. The
// report command calls it when the chosen file's extension is "csv", with rows already copied
// and sorted.
#pragma once

#include "ReportData.h"

#include <string>
#include <string_view>

// Writes base_ipK.csv for k = 1 … n, then base_historyK.csv, base being the chosen path without
// its extension; fields are separated by delimiter (any text, empty for none). Asks once before
// replacing files; a file that cannot be written is reported and the others are still written.
// True when every file was written.
bool ExportCsv(const Report& report, const std::wstring& delimiter);

// One field: text that comes from outside (names, countries) and would start a formula in a
// spreadsheet (=, +, -, @, tab, CR) gets a leading "'"; a field holding the delimiter, a quote or
// a line end is quoted, its quotes doubled. Numbers and times are never given the "'".
std::wstring CsvField(std::wstring_view value, std::wstring_view delimiter, bool fromOutside);
