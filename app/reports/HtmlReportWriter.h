// The HTML report: a "Summary Traffic" table of the chosen filters and, per filter, an
// "IP Statistics" table of its captured hosts and a "History" table of its days, written as one
// page (one filter) or as a main page with the summary and one numbered page per filter. The
// report command calls it with rows already copied and sorted.
#pragma once

#include "ReportData.h"

#include <windows.h>

// Writes the pages of the report; templates come from module's resources. A template that cannot
// be loaded, a question about replacing files that the user declines, or a page that cannot be
// written ends the run with a message (except the declined question); pages written before stay.
// True when every page was written.
bool WriteHtmlReport(const Report& report, HMODULE module = GetModuleHandleW(nullptr));
