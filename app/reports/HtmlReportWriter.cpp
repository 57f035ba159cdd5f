// Writing the pages of an HTML report.
#include "HtmlReportWriter.h"

#include "ByteCount.h"
#include "DottedAddress.h"
#include "HtmlReport.h"
#include "HtmlText.h"
#include "MessageBox.h"
#include "ReportFiles.h"
#include "Settings.h"
#include "TextConversion.h"

#include <commctrl.h>

#include <ctime>

namespace
{
// Anchor name of each "History" table; with a single filter the summary links to "#History" on the
// same page instead of to a numbered file.
const wchar_t kHistoryAnchor[] = L"History";
const wchar_t kNoText[] = L"\u00A0"; // a cell that would be empty shows a blank

// Keeps only the justification bits of a list-view column format, so other flag bits do not
// matter; LVCFMT_CENTER gives "center", LVCFMT_RIGHT "right", and anything else, LVCFMT_LEFT
// included, "left".
const wchar_t* Alignment(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK)
    {
    case LVCFMT_CENTER:
        return L"center";
    case LVCFMT_RIGHT:
        return L"right";
    default:
        return L"left";
    }
}

// The header cells of one list of the main view.
void WriteReportColumns(CHtmlTable& table, const std::vector<ReportColumn>& columns)
{
    // Each heading gets a leading no-break space, so an empty heading still yields a non-empty
    // cell.
    for (const ReportColumn& column : columns)
        CHtmlReport::AddColumn(table, L"\u00A0" + column.heading, Alignment(column.format));
}

// Rows alternate between the lists' two colours, the first in the first.
COLORREF RowColour(size_t position)
{
    return position % 2 == 0 ? g_Settings.V_ColorFirst : g_Settings.V_ColorSec;
}

// Writes one row per host in the vector's current order, which the caller has already sorted; the
// stripe colour follows the row's position, not the host.
void WriteHostRows(CHtmlTable& table, const ReportFilter& filter)
{
    for (size_t i = 0; i < filter.hosts.size(); ++i)
    {
        const ReportHost& host = filter.hosts[i];
        const std::wstring dotted = FromAnsi(DottedAddress(host.address));
        std::wstring row = FormatRowTag(RowColour(i));
        CHtmlReport::AddCell(row, dotted, L"left");
        CHtmlReport::AddCell(row, FromUtf8(ReportHostName(host)), L"left");
        // An unknown country shows the no-break space so the cell does not collapse; the host-name
        // cell never needs this because ReportHostName falls back to the dotted address.
        CHtmlReport::AddCell(row, host.country.empty() ? kNoText : FromAnsi(host.country), L"left");
        CHtmlReport::AddCell(row, FormatByteCount(host.received), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(host.sent), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(host.received + host.sent), L"right");
        // A host never counted (lastUpdate 0) gets an empty cell; ReportTimeText can also return
        // empty for a time it cannot convert.
        CHtmlReport::AddCell(
            row,
            host.lastUpdate == 0 ? L"" : ReportTimeText(host.lastUpdate, L"%Y-%m-%d  %H:%M:%S"),
            L"left");
        CHtmlReport::AddRow(table, std::move(row));
    }
}

// Writes one row per day in the sorted order; %A adds the weekday, as in "2024-03-04, Monday".
void WriteHistoryRows(CHtmlTable& table, const ReportFilter& filter)
{
    for (size_t i = 0; i < filter.days.size(); ++i)
    {
        const ReportDay& day = filter.days[i];
        std::wstring row = FormatRowTag(RowColour(i));
        CHtmlReport::AddCell(row, ReportTimeText(day.day, L"%Y-%m-%d, %A"), L"left");
        CHtmlReport::AddCell(row, FormatByteCount(day.received), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(day.sent), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(day.received + day.sent), L"right");
        CHtmlReport::AddRow(table, std::move(row));
    }
}

// A filter's section: its hosts, a separator, its days (whose title is the "#History" target).
void WriteFilterSection(CHtmlReport& page, const Report& report, const ReportFilter& filter)
{
    // Hosts table, separator, then days table; the days title carries the anchor that the
    // single-page summary link targets.
    CHtmlTable hosts = page.CreateTable();
    CHtmlReport::SetTitle(hosts, L"IP Statistics");
    WriteReportColumns(hosts, report.hostColumns);
    WriteHostRows(hosts, filter);
    page.InsertTable(hosts);
    page.InsertSeparator();

    CHtmlTable days = page.CreateTable();
    CHtmlReport::SetTitle(days, L"History", kHistoryAnchor);
    WriteReportColumns(days, report.historyColumns);
    WriteHistoryRows(days, filter);
    page.InsertTable(days);
}

void WriteSummary(CHtmlReport& page, const Report& report)
{
    // The title is the chosen file name without folder or extension, so links stay relative to the
    // folder of the main page; for "C:\r\Week.htm" filter 2 links to "Week_filter2.htm", the file
    // HtmlReportFiles puts in that folder.
    const std::wstring title = SplitReportPath(report.path).title;
    CHtmlTable summary = page.CreateTable();
    CHtmlReport::SetTitle(summary, L"Summary Traffic");
    WriteReportColumns(summary, report.filterColumns);
    // s is the display position, used for numbering and striping; index picks the filter and its
    // file number. With summaryOrder {2,0,1}, row 1 links to "..._filter3.htm".
    for (size_t s = 0; s < report.summaryOrder.size(); ++s)
    {
        const size_t index = report.summaryOrder[s];
        const ReportFilter& filter = report.filters[index];
        // One filter means one page, so the link jumps to the anchor; otherwise it points to the
        // numbered page, percent-encoded for the href.
        const std::wstring target =
            report.filters.size() == 1
                ? L"#" + std::wstring(kHistoryAnchor)
                : EncodeUrl(NumberedFileName(title, L"filter", index + 1, L"htm"));
        std::wstring row = FormatRowTag(RowColour(s));
        // The number cell shows the 1-based position in the summary, not the filter's index.
        CHtmlReport::AddCell(row, static_cast<int>(s + 1), L"left");
        CHtmlReport::AddLinkCell(row, target, filter.name, L"left");
        CHtmlReport::AddCell(row, filter.address, L"left");
        CHtmlReport::AddCell(row, FormatByteCount(filter.received), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(filter.sent), L"right");
        CHtmlReport::AddCell(row, FormatByteCount(filter.received + filter.sent), L"right");
        CHtmlReport::AddRow(summary, std::move(row));
    }
    page.InsertTable(summary);
    page.InsertSeparator();
}

// Templates must load before the date is set; false means the page cannot be built.
bool LoadPage(CHtmlReport& page, const std::wstring& date)
{
    if (!page.LoadTemplates())
        return false;
    page.SetDate(date);
    return true;
}

// Converts the page to UTF-8 with CR LF line ends and writes it; a failure is reported to the user
// here, so callers only stop.
bool WritePage(const CHtmlReport& page, const std::wstring& path)
{
    std::wstring error;
    if (WriteReportFile(path, ToUtf8WithCrLf(page.GetPage()), error))
        return true;
    ShowWriteFailure(path, error);
    return false;
}
} // namespace

bool WriteHtmlReport(const Report& report, HMODULE module)
{
    // One timestamp, taken once, so every page of the run shows the same date.
    const std::wstring date = ReportTimeText(std::time(nullptr), L"%Y-%m-%d %H:%M:%S");
    CHtmlReport main(module);
    // The main page's templates are checked before the user is asked anything or any file is
    // touched.
    if (!LoadPage(main, date))
    {
        fw::ShowMessageBox(L"The report templates could not be loaded; no report was written.",
                           MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // For n > 1 filters, files[k] is the page of filters[k] and the last entry is report.path; the
    // loop below relies on that pairing.
    const std::vector<std::wstring> files = HtmlReportFiles(report.path, report.filters.size());
    // One question covers every file of the run, asked before the first write.
    if (!ConfirmReplace(files))
        return false;

    // The summary goes first, so on a single page it sits above the filter's tables.
    WriteSummary(main, report);
    if (report.filters.size() == 1)
    {
        WriteFilterSection(main, report, report.filters.front());
    }
    else
    {
        for (size_t k = 0; k < report.filters.size(); ++k)
        {
            CHtmlReport page(module);
            LoadPage(page, date);
            WriteFilterSection(page, report, report.filters[k]);
            // The first failed page ends the run: earlier pages stay on disk and the main page is
            // not written.
            if (!WritePage(page, files[k]))
                return false;
        }
    }
    // The main page comes last: its links lead to the pages written before.
    return WritePage(main, report.path);
}
