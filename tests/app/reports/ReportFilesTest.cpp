// The files of a report run: names from the chosen path, the CSV choice, the replace question,
// writing, UTF-8 with CR LF, and times.
#include "ReportFiles.h"

#include "EasternTime.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace reporttest;

TEST(ReportFiles, TheChosenPathGivesBaseTitleAndExtension)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* base;
        const wchar_t* title;
        const wchar_t* extension;
    } cases[] = {
        {L"C:\\r\\Report.htm", L"C:\\r\\Report", L"Report", L"htm"},
        {L"C:\\r\\data.CSV", L"C:\\r\\data", L"data", L"CSV"},
        {L"C:\\my.docs\\report", L"C:\\my.docs\\report", L"report", L""},
        {L"C:\\r\\a.b.csv", L"C:\\r\\a.b", L"a.b", L"csv"},
        {L"C:\\r\\.htm", L"C:\\r\\", L"", L"htm"},
        {L"report", L"report", L"report", L""},
    };
    // Only the last dot of the file name splits off the extension. A dot in a folder name does not
    // count, and a leading dot leaves an empty title.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path);
        const ReportPath parts = SplitReportPath(c.path);
        EXPECT_EQ(parts.base, c.base);
        EXPECT_EQ(parts.title, c.title);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

TEST(ReportFiles, AnyCaseOfCsvChoosesTheCsvExport)
{
    // Case is ignored, but the text must be exactly those three letters.
    for (const wchar_t* yes : {L"csv", L"CSV", L"Csv", L"cSv"})
        EXPECT_TRUE(IsCsvExtension(yes)) << yes;
    for (const wchar_t* no : {L"", L"htm", L"cs", L"csvx", L"txt", L"c v"})
        EXPECT_FALSE(IsCsvExtension(no)) << no;
}

TEST(ReportFiles, RunsNameTheirFilesInTheOrderTheyAreWritten)
{
    using Files = std::vector<std::wstring>;
    // One filter writes only the chosen path. With more filters, the numbered pages come first and
    // the main page last, each number after the title and _filter.
    EXPECT_EQ(HtmlReportFiles(L"C:\\r\\Report.htm", 1), Files{L"C:\\r\\Report.htm"});
    EXPECT_EQ(HtmlReportFiles(L"C:\\r\\Report.htm", 3),
              (Files{L"C:\\r\\Report_filter1.htm", L"C:\\r\\Report_filter2.htm",
                     L"C:\\r\\Report_filter3.htm", L"C:\\r\\Report.htm"}));
    EXPECT_EQ(HtmlReportFiles(L"C:\\my.docs\\report", 2),
              (Files{L"C:\\my.docs\\report_filter1.htm", L"C:\\my.docs\\report_filter2.htm",
                     L"C:\\my.docs\\report"}));
    // A CSV run writes one host file per filter, then one history file per filter, each numbered
    // from 1.
    EXPECT_EQ(CsvReportFiles(L"C:\\r\\data.csv", 2),
              (Files{L"C:\\r\\data_ip1.csv", L"C:\\r\\data_ip2.csv", L"C:\\r\\data_history1.csv",
                     L"C:\\r\\data_history2.csv"}));
}

TEST(ReportFiles, ExistingFilesAreReplacedOnlyAfterOneQuestionThatNamesThem)
{
    ReportFolder folder;
    MessageBoxes boxes;
    const std::vector<std::wstring> files = {folder.PathOf(L"a.htm"), folder.PathOf(L"b.htm"),
                                             folder.PathOf(L"c.htm")};
    // When none of the files exists there is no question, and the answer is yes.
    EXPECT_TRUE(ConfirmReplace(files));
    EXPECT_TRUE(boxes.Shown().empty());

    WriteFileBytes(files[0], "old");
    WriteFileBytes(files[2], "old");
    boxes.Answer(IDNO);
    EXPECT_FALSE(ConfirmReplace(files));
    boxes.Answer(IDYES);
    EXPECT_TRUE(ConfirmReplace(files));
    // Each of the two calls raised one box. The question names only the files that exist.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const std::wstring& question = boxes.Shown()[0];
    EXPECT_NE(question.find(files[0]), std::wstring::npos);
    EXPECT_NE(question.find(files[2]), std::wstring::npos);
    EXPECT_EQ(question.find(files[1]), std::wstring::npos);
}

TEST(ReportFiles, AFileIsWrittenWholeOrTheReasonIsGiven)
{
    ReportFolder folder;
    // A non-ASCII file name shows that the wide path reaches the file system.
    const std::wstring path = folder.PathOf(L"r\u00e9sum\u00e9.htm");
    std::wstring error;
    ASSERT_TRUE(WriteReportFile(path, "first, longer content", error));
    // A shorter second write must leave no tail of the first, so the file is replaced whole.
    ASSERT_TRUE(WriteReportFile(path, "second", error));
    EXPECT_EQ(ReadFileBytes(path), "second");

    // A missing folder and a folder in place of the file both fail, each with a non-empty reason.
    EXPECT_FALSE(WriteReportFile(folder.PathOf(L"missing\\x.htm"), "x", error));
    EXPECT_FALSE(error.empty());
    // A folder where the file should be.
    CreateDirectoryW(folder.PathOf(L"taken.htm").c_str(), nullptr);
    error.clear();
    EXPECT_FALSE(WriteReportFile(folder.PathOf(L"taken.htm"), "x", error));
    EXPECT_FALSE(error.empty());
}

TEST(ReportFiles, TextBecomesUtf8WithCrLfLineEnds)
{
    // A bare LF becomes CR LF, and an existing CR LF is not doubled.
    EXPECT_EQ(ToUtf8WithCrLf(L"a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ToUtf8WithCrLf(L"\u00dcn\u00efcode \u6771 \U0001F600"),
              "\xC3\x9Cn\xC3\xAF"
              "code \xE6\x9D\xB1 \xF0\x9F\x98\x80");
    // A lone high surrogate becomes the replacement character, EF BF BD in UTF-8, and the text
    // after it carries on.
    EXPECT_EQ(ToUtf8WithCrLf(std::wstring(1, wchar_t(0xD800)) + L"x"), "\xEF\xBF\xBDx");
}

TEST(ReportFiles, TimesAreLocalWithEnglishWeekdaysAndAnUnconvertibleTimeGivesNoText)
{
    const int64_t monday = testtime::LocalTime(2016, 3, 7, 0);
    EXPECT_EQ(ReportTimeText(monday, L"%Y-%m-%d, %A"), L"2016-03-07, Monday");
    EXPECT_EQ(ReportTimeText(monday, L"%Y-%m-%d  %A"), L"2016-03-07  Monday");
    EXPECT_EQ(ReportTimeText(testtime::LocalTime(2016, 3, 8, 13, 5), L"%Y-%m-%d  %H:%M:%S"),
              L"2016-03-08  13:05:00");
    // Beyond the runtime's range (the year 3000) there is no local time.
    EXPECT_EQ(ReportTimeText(100000000000LL, L"%Y-%m-%d"), L"");
    // INT64_MIN also gives empty text rather than a failure.
    EXPECT_EQ(ReportTimeText(INT64_MIN, L"%Y-%m-%d"), L"");
}
