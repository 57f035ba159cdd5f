// Reports of hostile names for the round trip through Python's html.parser and csv modules
// (report_check.py): the reports are written into TOLLGATE_REPORT_OUT with expected.json, the
// texts every table and line must read back as.
#include "ByteCount.h"
#include "CsvExport.h"
#include "EasternTime.h"
#include "HtmlReportWriter.h"
#include "ReportFiles.h"
#include "ReportOfFilters.h"
#include "ReportTestSupport.h"
#include "Settings.h"
#include "TextConversion.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
std::string Json(const std::wstring& text)
{
    std::string out = "\"";
    for (const unsigned char c : ToUtf8(text))
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        else
        {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Json(const std::vector<std::wstring>& texts)
{
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + Json(texts[i]);
    return out + "]";
}

std::string Json(const std::vector<std::vector<std::wstring>>& rows)
{
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + Json(rows[i]);
    return out + "]";
}

// Describes one HTML table the reader must find: its title, header cells and data rows, as text.
struct ExpectedTable
{
    std::wstring title;
    std::vector<std::wstring> header;
    std::vector<std::vector<std::wstring>> rows;
};

std::string Json(const ExpectedTable& table)
{
    return "{\"title\": " + Json(table.title) + ", \"header\": " + Json(table.header) +
           ", \"rows\": " + Json(table.rows) + "}";
}

// One captured host of the hostile set: its address, the name the cache gives it, the country
// the country files give the address, and how the CSV must show the name.
struct HostileHost
{
    const char* address;
    const char* name; // UTF-8
    const wchar_t* country;
    // Null when the CSV shows the name unchanged. Otherwise it is the expected CSV text, with a
    // leading quote before a name starting with =, @ or -.
    const wchar_t* csvName;
    double received;
    double sent;
};

// Totals fall from 4010 down to 603, so sorting by total descending keeps this order, and the
// expected rows rely on that.
const HostileHost kHosts[] = {
    {"8.8.8.8", "<script>alert(1)</script>", L"United States", nullptr, 4000, 10},
    {"1.208.0.1", "\"a,b\"", L"Korea, Republic of", nullptr, 3000, 9},
    {"41.66.0.1",
     "\xC3\x9Cn\xC3\xAF"
     "code.\xE6\x9D\xB1.example",
     L"Cote D'Ivoire", nullptr, 2000, 8},
    {"10.66.0.1", "<!--ROWS--><!--TABLE--><!--TEMPLATE-->", L"", nullptr, 1000, 7},
    {"10.66.0.2", "=HYPERLINK(\"http://x\")", L"", L"'=HYPERLINK(\"http://x\")", 900, 6},
    {"10.66.0.3", "@SUM(1;2)", L"", L"'@SUM(1;2)", 800, 5},
    {"10.66.0.4", "-2+3", L"", L"'-2+3", 700, 4},
    {"10.66.0.5", "a &amp; b &lt;", L"", nullptr, 600, 3},
};

// Only the first filter gets hosts and days. The others appear in the summary of the multi-filter
// report.
const char* const kFilterNames[] = {
    "<script>alert(1)</script>",
    "\"a,b\" & <!--ROWS-->",
    "\xC3\x9Cn\xC3\xAF"
    "code \xE6\x9D\xB1 #%20 & x",
};

// Returns empty text when TOLLGATE_REPORT_OUT is unset. A failure of CreateDirectoryW, such as a
// folder that already exists, is ignored.
std::wstring OutFolder()
{
    wchar_t out[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"TOLLGATE_REPORT_OUT", out, MAX_PATH))
        return {};
    CreateDirectoryW(out, nullptr);
    return out;
}
} // namespace

TEST(ReportRoundTrip, HostileNamesAreWrittenForThePythonReadersWithWhatTheyMustReadBack)
{
    const std::wstring out = OutFolder();
    if (out.empty())
        GTEST_SKIP() << "TOLLGATE_REPORT_OUT not set; report_check.py sets it";
    LoadCountries();
    g_Settings = Settings{};
    g_Settings.G_View = 0;
    MessageBoxes boxes;
    // Four yes answers are queued, one for each of the four runs, in case files from an earlier
    // run are still in the folder.
    boxes.Answer(IDYES);
    boxes.Answer(IDYES);
    boxes.Answer(IDYES);
    boxes.Answer(IDYES);

    std::vector<std::unique_ptr<CFilter>> filters;
    for (const char* name : kFilterNames)
        filters.push_back(MakeFilter(name));
    const int64_t updated = testtime::LocalTime(2016, 3, 7, 10, 15);
    for (const HostileHost& host : kHosts)
        AddHost(*filters[0], host.address, host.received, host.sent, updated, host.name);
    // Days out of order: the report sorts them by date.
    AddDay(*filters[0], testtime::LocalTime(2016, 3, 8, 0), 100, 1);
    AddDay(*filters[0], testtime::LocalTime(2016, 2, 29, 0), 10000, 2);
    AddDay(*filters[0], testtime::LocalTime(2016, 3, 7, 0), 9, 3);

    const auto makeReport = [&](const std::wstring& path, size_t count)
    { return ReportOfFilters(path, filters, count); };
    const std::wstring single = out + L"\\single.htm";
    // The multi-filter report is named after the third filter's name, so those characters reach
    // file names and links.
    const std::wstring multi = out + L"\\" + FromUtf8(kFilterNames[2]) + L".htm";
    ASSERT_TRUE(WriteHtmlReport(makeReport(single, 1)));
    ASSERT_TRUE(WriteHtmlReport(makeReport(multi, 3)));
    g_Settings.G_CsvDelimiter = L",";
    // The same host table is written with comma and semicolon delimiters; only the comma run's
    // history file is checked.
    ASSERT_TRUE(ExportCsv(makeReport(out + L"\\comma.csv", 1), L","));
    ASSERT_TRUE(ExportCsv(makeReport(out + L"\\semicolon.csv", 1), L";"));

    // What the readers must find. Hosts by total, descending (the input's order); days by date.
    const std::wstring time = L"2016-03-07  10:15:00";
    ExpectedTable hosts{L"IP Statistics",
                        {L"\u00A0IP Address", L"\u00A0Hostname", L"\u00A0Country",
                         L"\u00A0Received", L"\u00A0Sent", L"\u00A0Total", L"\u00A0Last Update"},
                        {}};
    std::vector<std::vector<std::wstring>> csvHosts = {{L"# IP: " + FromUtf8(kFilterNames[0])}};
    for (const HostileHost& host : kHosts)
    {
        const std::wstring address = FromUtf8(host.address);
        const std::wstring name = FromUtf8(host.name);
        const std::wstring received = FormatByteCount(host.received);
        const std::wstring sent = FormatByteCount(host.sent);
        const std::wstring total = FormatByteCount(host.received + host.sent);
        // An empty country is U+00A0 in HTML (the &nbsp; cell) but empty text in the CSV.
        hosts.rows.push_back(
            {address, name, *host.country ? host.country : L"\u00A0", received, sent, total, time});
        // CSV times have one space between date and time, where the HTML has two.
        csvHosts.push_back({address, host.csvName ? host.csvName : name, host.country, received,
                            sent, total, L"2016-03-07 10:15:00"});
    }
    ExpectedTable days{L"History",
                       {L"\u00A0Date", L"\u00A0Received", L"\u00A0Sent", L"\u00A0Total"},
                       {{L"2016-02-29, Monday", L"10 000", L"2", L"10 002"},
                        {L"2016-03-07, Monday", L"9", L"3", L"12"},
                        {L"2016-03-08, Tuesday", L"100", L"1", L"101"}}};
    std::vector<std::vector<std::wstring>> csvDays = {
        {L"# History: " + FromUtf8(kFilterNames[0])},
        {L"2016-02-29  Monday", L"10 000", L"2", L"10 002"},
        {L"2016-03-07  Monday", L"9", L"3", L"12"},
        {L"2016-03-08  Tuesday", L"100", L"1", L"101"}};
    const std::vector<std::wstring> summaryHeader = {L"\u00A0#",       L"\u00A0Filter Name",
                                                     L"\u00A0Address", L"\u00A0Received",
                                                     L"\u00A0Sent",    L"\u00A0Total"};
    // Builds the summary rows of the first count filters. Their totals were never set, so every
    // count is the formatted zero.
    const auto summary = [&](size_t count)
    {
        ExpectedTable table{L"Summary Traffic", summaryHeader, {}};
        const std::wstring zero = FormatByteCount(0);
        for (size_t i = 0; i < count; ++i)
            table.rows.push_back({std::to_wstring(i + 1), FromUtf8(kFilterNames[i]), L"My computer",
                                  zero, zero, zero});
        return table;
    };
    // The multi page's links are the numbered page names built from the title alone, without the
    // folder.
    const std::wstring multiTitle = SplitReportPath(multi).title;
    std::string links = "[";
    for (int k = 1; k <= 3; ++k)
        links +=
            (k > 1 ? ", " : "") + Json(NumberedFileName(multiTitle, L"filter", size_t(k), L"htm"));
    links += "]";

    std::string json = "{\n\"html\": [\n";
    // The single page links to its own History anchor. The multi page has no anchor, and only the
    // first numbered page, holding the first filter's tables, is described.
    json += "{\"file\": " + Json(std::wstring(L"single.htm")) + ", \"links\": [\"#History\"], " +
            "\"anchors\": [\"History\"], \"tables\": [" + Json(summary(1)) + ",\n" + Json(hosts) +
            ",\n" + Json(days) + "]},\n";
    json += "{\"file\": " + Json(SplitReportPath(multi).title + L".htm") + ", \"links\": " + links +
            ", \"anchors\": [], \"tables\": [" + Json(summary(3)) + "]},\n";
    json += "{\"file\": " + Json(NumberedFileName(multiTitle, L"filter", 1, L"htm")) +
            ", \"links\": [], \"anchors\": [\"History\"], \"tables\": [" + Json(hosts) + ",\n" +
            Json(days) + "]}\n],\n";
    json += "\"csv\": [\n";
    // Only the first filter's CSV files are described; ip1 and history1 follow the base name of
    // each CSV path.
    json +=
        "{\"file\": \"comma_ip1.csv\", \"delimiter\": \",\", \"rows\": " + Json(csvHosts) + "},\n";
    json += "{\"file\": \"semicolon_ip1.csv\", \"delimiter\": \";\", \"rows\": " + Json(csvHosts) +
            "},\n";
    json += "{\"file\": \"comma_history1.csv\", \"delimiter\": \",\", \"rows\": " + Json(csvDays) +
            "}\n]\n}\n";
    WriteFileBytes(out + L"\\expected.json", json);
}
