// The HTML report writer: which pages a run writes and in what order, what each holds, the
// question before replacing files, and the failures that end a run.
#include "HtmlReportWriter.h"

#include "ByteCount.h"
#include "EasternTime.h"
#include "ReportFiles.h"
#include "ReportOfFilters.h"
#include "ReportTestSupport.h"
#include "Settings.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
// The cells of a written table (their HTML text), row by row, after the table's title.
std::vector<std::vector<std::string>> TableRows(const std::string& page, const std::string& title,
                                                size_t from = 0)
{
    std::vector<std::vector<std::string>> rows;
    // The title is searched with its marker right after it, so text that merely mentions the title
    // does not match; from lets a later table be reached.
    const size_t titled = page.find(title + "<!--TITLE-->", from);
    if (titled == std::string::npos)
        return rows;
    // Data rows lie between the COLUMNS and ROWS markers. Header cells sit before COLUMNS, so only
    // data rows are collected.
    const size_t start = page.find("<!--COLUMNS-->", titled);
    const size_t end = page.find("<!--ROWS-->", start);
    for (size_t row = page.find("<tr ", start); row < end; row = page.find("<tr ", row + 1))
    {
        std::vector<std::string> cells;
        // A row ends at its </tr>, or at ROWS if that comes first, so the cell search never runs
        // into the next row.
        const size_t rowEnd = std::min(page.find("</tr>", row), end);
        for (size_t cell = page.find("<td", row); cell < rowEnd; cell = page.find("<td", cell + 1))
        {
            // The cell text starts after the tag's >, which skips any align attribute. Searching
            // for <td never matches <th header cells.
            const size_t open = page.find('>', cell) + 1;
            cells.push_back(page.substr(open, page.find("</td>", open) - open));
        }
        rows.push_back(cells);
    }
    return rows;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class HtmlReportWriter : public ::testing::Test
{
protected:
    // Countries are loaded and the settings reset before each test, so country cells and settings
    // do not depend on earlier tests.
    void SetUp() override
    {
        LoadCountries();
        g_Settings = Settings{};
        g_Settings.G_View = 0;
    }

    // The fixture owns the filters. Counters are set under the filter's lock, and the reference
    // stays valid because the vector holds pointers, not the filters themselves.
    CFilter& NewFilter(const std::string& name, double received, double sent)
    {
        filters.push_back(MakeFilter(name));
        CFilter& filter = *filters.back();
        CTarnLocker::Guard hold(filter.GetLock());
        filter.SetReceived(received);
        filter.SetSent(sent);
        return filter;
    }

    Report MakeReport(const std::wstring& path)
    {
        // Every filter of the fixture goes into the report, in the order it was created.
        return ReportOfFilters(path, filters, filters.size());
    }

    ReportFolder folder;
    // Shown lists the texts of the message boxes raised during the test; Answer queues what they
    // return.
    MessageBoxes boxes;
    std::vector<std::unique_ptr<CFilter>> filters;
};
} // namespace

TEST_F(HtmlReportWriter, OneFilterGivesOnePageWithSummaryHostsAndTheHistoryItsLinkLeadsTo)
{
    CFilter& filter = NewFilter("Web", 3000, 1000);
    AddHost(filter, "8.8.8.8", 2000, 500, testtime::LocalTime(2016, 3, 7, 9, 30), "dns.one.test");
    AddHost(filter, "10.9.8.7", 1000, 500, 0);
    AddDay(filter, testtime::LocalTime(2016, 3, 7, 0), 3000, 1000);
    const std::wstring path = folder.PathOf(L"Report.htm");

    // With one filter only the main page is written: there is no numbered page, and no question
    // because no file exists yet.
    ASSERT_TRUE(WriteHtmlReport(MakeReport(path)));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(FileExists(folder.PathOf(L"Report_filter1.htm")));
    const std::string page = ReadFileBytes(path);

    // Summary, separator, hosts, separator, days, in this order.
    const size_t summary = page.find("Summary Traffic<!--TITLE-->");
    const size_t hosts = page.find("IP Statistics<!--TITLE-->");
    const size_t days = page.find(">History</a><!--TITLE-->");
    ASSERT_NE(summary, std::string::npos);
    ASSERT_NE(hosts, std::string::npos);
    ASSERT_NE(days, std::string::npos);
    EXPECT_LT(summary, hosts);
    EXPECT_LT(hosts, days);
    // Two double line breaks are the separators between the three tables; the CR LF form shows the
    // page went through the line-end conversion.
    EXPECT_EQ(Count(page, "<br />\r\n<br />\r\n"), 2u);
    EXPECT_NE(page.find("<a id=\"History\" name=\"History\">History</a>"), std::string::npos);

    using Rows = std::vector<std::vector<std::string>>;
    // With no filter page, the summary name links to the History anchor on the same page. Counts
    // are grouped with spaces.
    EXPECT_EQ(
        TableRows(page, "Summary Traffic"),
        (Rows{{"1", "<a href=\"#History\">Web</a>", "My computer", "3 000", "1 000", "4 000"}}));
    // Sorted by total, descending (the defaults); a host without a name in the cache shows its
    // address, one without a country a blank, one never counted no time.
    EXPECT_EQ(TableRows(page, "IP Statistics"),
              (Rows{{"8.8.8.8", "dns.one.test", "United States", "2 000", "500", "2 500",
                     "2016-03-07  09:30:00"},
                    {"10.9.8.7", "10.9.8.7", "&nbsp;", "1 000", "500", "1 500", ""}}));
    // The History title is an anchor, so the search text includes the closing </a>.
    EXPECT_EQ(TableRows(page, "History</a>"),
              (Rows{{"2016-03-07, Monday", "3 000", "1 000", "4 000"}}));
    // Header cells get a leading &nbsp; and the alignment of the column's list format.
    EXPECT_NE(page.find("<th align=\"center\">&nbsp;#</th>"), std::string::npos);
    EXPECT_NE(page.find("<th align=\"right\">&nbsp;Total</th>"), std::string::npos);
    // Rows alternate, the first in the first colour.
    const size_t firstHost = page.find("<tr bgcolor=", hosts);
    // 22 characters span the whole opening tag, up to and including its >.
    EXPECT_EQ(page.compare(firstHost, 22, "<tr bgcolor=\"#F4F4F7\">"), 0);
    EXPECT_EQ(
        page.compare(page.find("<tr bgcolor=", firstHost + 1), 22, "<tr bgcolor=\"#FFFFFF\">"), 0);
    // Every line ends with CR LF; no bare LF is left.
    EXPECT_EQ(Count(page, "\n"), Count(page, "\r\n"));
}

TEST_F(HtmlReportWriter, SeveralFiltersGetNumberedPagesAndTheSummaryLinksFollowTheListsOrder)
{
    NewFilter("One", 1, 0);
    CFilter& two = NewFilter("Two", 2, 0);
    {
        CTarnLocker::Guard hold(two.GetLock());
        // The second filter alone gets a custom IP and a host, so its summary address and its host
        // table differ from the others.
        two.SetHostType(Filter::kCustomIp);
        two.SetIp(Ip("192.168.1.10"));
    }
    AddHost(two, "9.9.9.9", 2, 0, 1000);
    NewFilter("Three", 3, 0);
    // The summary lists the filters as the main view's list shows them: the second first.
    Report report = MakeReport(folder.PathOf(L"Report.htm"));
    // summaryOrder indexes report.filters. Only the summary rows move: each link keeps the page
    // number of the filter's position.
    report.summaryOrder = {1, 0, 2};
    ASSERT_TRUE(WriteHtmlReport(report));

    const std::string main = ReadFileBytes(folder.PathOf(L"Report.htm"));
    // With several filters, the main page holds only the summary.
    EXPECT_EQ(main.find("IP Statistics<!--TITLE-->"), std::string::npos);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(
        TableRows(main, "Summary Traffic"),
        (Rows{{"1", "<a href=\"Report_filter2.htm\">Two</a>", "192.168.1.10", "2", "0", "2"},
              {"2", "<a href=\"Report_filter1.htm\">One</a>", "My computer", "1", "0", "1"},
              {"3", "<a href=\"Report_filter3.htm\">Three</a>", "My computer", "3", "0", "3"}}));
    // Each numbered page has one host table and one history table, and no summary.
    for (int k = 1; k <= 3; ++k)
    {
        SCOPED_TRACE(k);
        const std::string page =
            ReadFileBytes(folder.PathOf(L"Report_filter" + std::to_wstring(k) + L".htm"));
        EXPECT_EQ(page.find("Summary Traffic"), std::string::npos);
        EXPECT_EQ(Count(page, "IP Statistics<!--TITLE-->"), 1u);
        EXPECT_EQ(Count(page, ">History</a><!--TITLE-->"), 1u);
    }
    // Only the second filter has a host, so its table has one row.
    EXPECT_EQ(
        TableRows(ReadFileBytes(folder.PathOf(L"Report_filter2.htm")), "IP Statistics").size(), 1u);
}

TEST_F(HtmlReportWriter, AFileNameWithoutExtensionIsAnHtmlReportUnderThatName)
{
    NewFilter("a", 0, 0);
    NewFilter("b", 0, 0);
    CreateDirectoryW(folder.PathOf(L"my.docs").c_str(), nullptr);
    // The dot in the folder name is not an extension, so the path has none. The numbered pages get
    // .htm, and the main page keeps the bare name.
    ASSERT_TRUE(WriteHtmlReport(MakeReport(folder.PathOf(L"my.docs\\report"))));
    EXPECT_TRUE(FileExists(folder.PathOf(L"my.docs\\report_filter1.htm")));
    EXPECT_TRUE(FileExists(folder.PathOf(L"my.docs\\report_filter2.htm")));
    const std::string main = ReadFileBytes(folder.PathOf(L"my.docs\\report"));
    // Links are bare file names, without the folder.
    EXPECT_NE(main.find("href=\"report_filter2.htm\""), std::string::npos);
}

TEST_F(HtmlReportWriter, APageThatCannotBeWrittenEndsTheRunAndThePagesBeforeItStay)
{
    NewFilter("a", 0, 0);
    NewFilter("b", 0, 0);
    NewFilter("c", 0, 0);
    // A folder named like the second page makes that page's write fail.
    CreateDirectoryW(folder.PathOf(L"Report_filter2.htm").c_str(), nullptr);
    // The folder in the page's place counts as an existing file, so the replace question is asked
    // and answered yes.
    boxes.Answer(IDYES);
    EXPECT_FALSE(WriteHtmlReport(MakeReport(folder.PathOf(L"Report.htm"))));
    EXPECT_TRUE(FileExists(folder.PathOf(L"Report_filter1.htm")));
    // Numbered pages are written in order and the main page last. The failure on the second page
    // keeps the first and stops before the third and the main page.
    EXPECT_FALSE(FileExists(folder.PathOf(L"Report_filter3.htm")));
    EXPECT_FALSE(FileExists(folder.PathOf(L"Report.htm")));
    // The question about the folder in the way of the page, then why the run ended.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // The second box names the path that could not be written.
    EXPECT_NE(boxes.Shown()[1].find(folder.PathOf(L"Report_filter2.htm")), std::wstring::npos);
}

TEST_F(HtmlReportWriter, ExistingPagesAreReplacedOnlyWhenTheUserSaysSoOnce)
{
    NewFilter("a", 0, 0);
    NewFilter("b", 0, 0);
    WriteFileBytes(folder.PathOf(L"Report.htm"), "mine");
    WriteFileBytes(folder.PathOf(L"Report_filter2.htm"), "mine too");

    boxes.Answer(IDNO);
    // Declining leaves both existing files untouched and writes nothing else, not even the page
    // that did not exist.
    EXPECT_FALSE(WriteHtmlReport(MakeReport(folder.PathOf(L"Report.htm"))));
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"Report.htm")), "mine");
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"Report_filter2.htm")), "mine too");
    EXPECT_FALSE(FileExists(folder.PathOf(L"Report_filter1.htm")));

    boxes.Answer(IDYES);
    EXPECT_TRUE(WriteHtmlReport(MakeReport(folder.PathOf(L"Report.htm"))));
    EXPECT_NE(ReadFileBytes(folder.PathOf(L"Report_filter2.htm")), "mine too");
    // Two boxes for two runs, though two files already existed in each run.
    EXPECT_EQ(boxes.Shown().size(), 2u); // one question per run
}

TEST_F(HtmlReportWriter, TemplatesThatCannotBeLoadedWriteNothingAndSaySo)
{
    NewFilter("a", 0, 0);
    const std::wstring path = folder.PathOf(L"Report.htm");
    // The second argument is the module the templates load from. Without them the run stops before
    // any file is written, and one box says why.
    EXPECT_FALSE(WriteHtmlReport(MakeReport(path), GetModuleHandleW(L"kernel32.dll")));
    EXPECT_FALSE(FileExists(path));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].find(L"templates"), std::wstring::npos);
}
