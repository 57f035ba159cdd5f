// The main view's Generate Report command: the report dialog, the save dialog, and the CSV export
// or HTML report of the chosen filters, from rows copied under each filter's lock.
#include "TallyView.h"

#include "CsvExport.h"
#include "DlgTrafficReport.h"
#include "FileDialog.h"
#include "HtmlReportWriter.h"
#include "ReportData.h"
#include "ReportFiles.h"
#include "Settings.h"
#include "WaitCursor.h"

#include <algorithm>

namespace
{
const wchar_t kReportFilter[] = L"CSV files (*.csv)|*.csv|HTML files (*.htm;)|*.htm||";

// The columns of one of the view's lists in the order they were made, whatever order the user
// dragged them into.
std::vector<ReportColumn> ReadColumns(const CExtListCtrl& list)
{
    std::vector<ReportColumn> columns;
    const int count = list.GetColumnCount();
    for (int index = 0; index < count; ++index)
    {
        wchar_t heading[256] = L"";
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = static_cast<int>(std::size(heading));
        if (list.GetColumn(index, column))
            columns.push_back({heading, column.fmt});
    }
    return columns;
}

// The folder of the last report file, where the save dialog opens.
std::wstring ReportFolder()
{
    const std::wstring& last = g_Settings.Report_Folder;
    const size_t slash = last.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : last.substr(0, slash + 1);
}
} // namespace

void CTallyView::OnGenerateReport()
{
    CDlgTrafficReport dialog(m_hWnd);
    if (dialog.DoModal() != IDOK)
        return;

    fw::SaveFileRequest request;
    request.owner = GetAncestor(m_hWnd, GA_ROOT);
    request.filter = kReportFilter;
    request.defaultExtension = L"csv";
    request.initialFolder = ReportFolder();
    std::wstring path;
    if (!fw::AskSaveFileName(request, path))
        return;
    g_Settings.Report_Folder = path;
    if (dialog.GetChosenFilters().empty())
        return;

    ReportOrder order;
    order.hostKey = dialog.GetHostColumn();
    order.hostDirection = dialog.GetHostDirection();
    order.historyKey = dialog.GetHistoryColumn();
    order.historyDirection = dialog.GetHistoryDirection();
    GenerateReport(dialog.GetChosenFilters(), path, order);
}

bool CTallyView::GenerateReport(const std::vector<Filter*>& chosen, const std::wstring& path,
                                const ReportOrder& order)
{
    if (chosen.empty())
        return false;
    fw::WaitCursor wait;
    Report report;
    report.path = path;
    report.order = order;
    report.filterColumns = ReadColumns(m_filterList);
    report.hostColumns = ReadColumns(m_hostList);
    report.historyColumns = ReadColumns(m_historyList);
    // Each filter's lock is held only while its rows are copied; sorting and writing go without.
    for (Filter* filter : chosen)
    {
        report.filters.push_back(TakeReportFilter(*static_cast<CFilter*>(filter)));
        SortReportRows(report.filters.back(), order);
    }
    // The summary follows the filter list as the user sorted it.
    const int rows = m_filterList.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        const auto found =
            std::find(chosen.begin(), chosen.end(), m_filterList.GetItemData(row, 0));
        if (found != chosen.end())
            report.summaryOrder.push_back(static_cast<size_t>(found - chosen.begin()));
    }

    if (IsCsvExtension(SplitReportPath(path).extension))
        return ExportCsv(report, g_Settings.G_CsvDelimiter);
    return WriteHtmlReport(report);
}
