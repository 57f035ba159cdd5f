// The CSV export: its files, their lines and fields, the guards against spreadsheet formulas and
// broken columns, and a file that cannot be written.
#include "CsvExport.h"

#include "ByteCount.h"
#include "EasternTime.h"
#include "ReportFiles.h"
#include "ReportTestSupport.h"
#include "Settings.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
// The bytes that must open every exported file.
const std::string kBom = "\xEF\xBB\xBF";

class CsvExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The country lookup data is loaded and the settings reset before each test.
        LoadCountries();
        g_Settings = Settings{};
        g_Settings.G_View = 0;
    }

    CFilter& NewFilter(const std::string& name)
    {
        // Filters live in unique_ptrs, so the reference returned stays valid when the vector
        // grows.
        filters.push_back(MakeFilter(name));
        return *filters.back();
    }

    // Each call builds a report from every filter created so far, with each filter's rows sorted
    // by the given order, the default one unless a test passes its own.
    Report MakeReport(const std::wstring& path, const ReportOrder& order = {})
    {
        Report report;
        report.path = path;
        report.order = order;
        for (auto& filter : filters)
        {
            report.filters.push_back(TakeReportFilter(*filter));
            SortReportRows(report.filters.back(), order);
        }
        return report;
    }

    ReportFolder folder;
    MessageBoxes boxes;
    std::vector<std::unique_ptr<CFilter>> filters;
};
} // namespace

TEST(CsvField, TextFromOutsideNeverStartsAFormulaAndNoFieldBreaksTheColumns)
{
    struct Case
    {
        const wchar_t* value;
        const wchar_t* delimiter;
        bool fromOutside;
        const wchar_t* field;
    } cases[] = {
        {L"plain.host", L";", true, L"plain.host"},
        {L"=1+2", L";", true, L"'=1+2"},
        {L"+cmd", L";", true, L"'+cmd"},
        {L"-x", L";", true, L"'-x"},
        {L"@SUM(A1)", L";", true, L"'@SUM(A1)"},
        {L"\tx", L";", true, L"'\tx"},
        {L"\rx", L";", true, L"\"'\rx\""},
        {L"-5", L";", false, L"-5"}, // numbers and times keep their sign
        {L"Korea, Republic of", L",", true, L"\"Korea, Republic of\""},
        {L"Korea, Republic of", L";", true, L"Korea, Republic of"},
        {L"say \"hi\"", L";", true, L"\"say \"\"hi\"\"\""},
        {L"line\nend", L";", true, L"\"line\nend\""},
        {L"1 024.000 Mb", L" ", false, L"\"1 024.000 Mb\""},
        {L"a::b", L"::", true, L"\"a::b\""},
        {L"a,b", L"", true, L"a,b"},
    };
    // Only text marked as from outside gets the leading quote, and only when it starts with =, +,
    // -, @, tab or CR; quoting happens when the field holds the delimiter, a double quote or a
    // line break, with inner quotes doubled; an empty delimiter never quotes.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field);
        EXPECT_EQ(CsvField(c.value, c.delimiter, c.fromOutside), c.field);
    }
}

TEST_F(CsvExport, TwoFiltersGiveFourFilesInOrderAndNoneUnderTheChosenName)
{
    NewFilter("One");
    NewFilter("Two");
    // Each filter n gets name_ipn.csv and name_historyn.csv, counted from 1; a filter without
    // hosts or days gives a file with only its title line.
    ASSERT_TRUE(ExportCsv(MakeReport(folder.PathOf(L"data.csv")), L";"));
    EXPECT_FALSE(FileExists(folder.PathOf(L"data.csv")));
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"data_ip1.csv")), kBom + "# IP: One\r\n");
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"data_ip2.csv")), kBom + "# IP: Two\r\n");
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"data_history1.csv")), kBom + "# History: One\r\n");
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"data_history2.csv")), kBom + "# History: Two\r\n");
}

TEST_F(CsvExport, LinesHoldTheHostsAndDaysInTheReportsOrder)
{
    // The name's bytes are written to the title line unchanged.
    CFilter& filter = NewFilter("Caf\xC3\xA9");
    // Both counts are written with their sum, grouped by a space: 1000 + 24 gives 1 024 after 1
    // 000 and 24.
    AddHost(filter, "10.20.30.40", 1000, 24, testtime::LocalTime(2016, 3, 8, 13, 5));
    AddHost(filter, "1.208.0.1", 5, 5, testtime::LocalTime(2016, 3, 7, 1), "kr.example");
    AddDay(filter, testtime::LocalTime(2016, 3, 8, 0), 10, 0);
    // Added newest first but written oldest first, with 1000 + 29 written as 1 029.
    AddDay(filter, testtime::LocalTime(2016, 3, 7, 0), 1000, 29);
    ReportOrder order;
    order.hostKey = 0; // by address, ascending: 1.208.0.1 first
    order.hostDirection = 0;
    ASSERT_TRUE(ExportCsv(MakeReport(folder.PathOf(L"r.csv"), order), L";"));

    // The oldest day first; an unknown name repeats the address, an unknown country is empty.
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"r_ip1.csv")),
              kBom + "# IP: Caf\xC3\xA9\r\n"
                     "1.208.0.1;kr.example;Korea, Republic of;5;5;10;2016-03-07 01:00:00\r\n"
                     "10.20.30.40;10.20.30.40;;1 000;24;1 024;2016-03-08 13:05:00\r\n");
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"r_history1.csv")),
              kBom + "# History: Caf\xC3\xA9\r\n"
                     "2016-03-07  Monday;1 000;29;1 029\r\n"
                     "2016-03-08  Tuesday;10;0;10\r\n");

    // With "," the country is quoted; with no delimiter the fields run together.
    ASSERT_TRUE(ExportCsv(MakeReport(folder.PathOf(L"comma.csv"), order), L","));
    const std::string comma = ReadFileBytes(folder.PathOf(L"comma_ip1.csv"));
    // The comma delimiter only quotes the field that holds a comma.
    EXPECT_NE(comma.find("1.208.0.1,kr.example,\"Korea, Republic of\",5,5,10,"), std::string::npos);
    ASSERT_TRUE(ExportCsv(MakeReport(folder.PathOf(L"none.csv"), order), L""));
    EXPECT_NE(ReadFileBytes(folder.PathOf(L"none_history1.csv"))
                  .find("2016-03-07  Monday1 000291 029\r\n"),
              std::string::npos);
}

TEST_F(CsvExport, TheHostNameOrderFollowsTheNamesTheCellsShowForHostsTheViewNeverDrew)
{
    // The view writes a host's record name only when it draws the host's row; until then the
    // record holds no name or an old one while the cell shows the name cache's text.
    CFilter& filter = NewFilter("Names");
    // The cache's name, alpha, is what the order uses, not the record's stale zulu.
    AddHost(filter, "10.77.0.1", 1, 0, 1, "alpha.names.test")->SetHostName("zulu.stale.test");
    AddHost(filter, "10.77.0.2", 1, 0, 1, "mike.names.test");
    AddHost(filter, "10.77.0.3", 1, 0, 1)->SetHostName("aaa.record.test");
    AddHost(filter, "10.77.0.4", 1, 0, 1, "bravo.names.test");
    struct Case
    {
        int direction;
        std::vector<std::string> names;
    } cases[] = {
        {0, {"10.77.0.3", "alpha.names.test", "bravo.names.test", "mike.names.test"}},
        {1, {"mike.names.test", "bravo.names.test", "alpha.names.test", "10.77.0.3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        ReportOrder order;
        order.hostKey = 1;
        order.hostDirection = c.direction;
        const std::wstring base = L"n" + std::to_wstring(c.direction);
        ASSERT_TRUE(ExportCsv(MakeReport(folder.PathOf(base + L".csv"), order), L";"));
        // Each line after the title: address;name;...
        std::vector<std::string> names;
        const std::string text = ReadFileBytes(folder.PathOf(base + L"_ip1.csv"));
        // The walk starts after the title line; at the last line end, find returns its position
        // and adding 2 reaches text.size(), which ends the loop.
        for (size_t line = text.find("\r\n") + 2; line < text.size();
             line = text.find("\r\n", line) + 2)
        {
            // The name is the second field, between the first two semicolons.
            const size_t name = text.find(';', line) + 1;
            names.push_back(text.substr(name, text.find(';', name) - name));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(CsvExport, AFileThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten)
{
    NewFilter("One");
    NewFilter("Two");
    // A folder under the first file's name makes that one file impossible to write.
    CreateDirectoryW(folder.PathOf(L"d_ip1.csv").c_str(), nullptr);
    boxes.Answer(IDYES); // the folder in the way counts as a file that exists
    EXPECT_FALSE(ExportCsv(MakeReport(folder.PathOf(L"d.CSV")), L";"));
    // The first box asks whether to replace the existing file; the second reports the failure and
    // names the path.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[1].find(folder.PathOf(L"d_ip1.csv")), std::wstring::npos);
    EXPECT_TRUE(FileExists(folder.PathOf(L"d_ip2.csv")));
    EXPECT_TRUE(FileExists(folder.PathOf(L"d_history1.csv")));
    EXPECT_TRUE(FileExists(folder.PathOf(L"d_history2.csv")));
}

TEST_F(CsvExport, ExistingFilesAreReplacedOnlyAfterTheUserAgreed)
{
    NewFilter("One");
    WriteFileBytes(folder.PathOf(L"x_history1.csv"), "mine");
    // Refusing writes nothing at all, not even the files that did not exist, and leaves the
    // existing file as it was.
    boxes.Answer(IDNO);
    EXPECT_FALSE(ExportCsv(MakeReport(folder.PathOf(L"x.csv")), L";"));
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"x_history1.csv")), "mine");
    EXPECT_FALSE(FileExists(folder.PathOf(L"x_ip1.csv")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
}
