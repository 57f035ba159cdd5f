// The HTML report builder: its templates from the resources, cells, header cells, rows and the
// one-pass filling of the markers; and the text escaping it relies on.
#include "HtmlReport.h"
#include "HtmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Counts overlapping occurrences too, since each search resumes one character after the last
// match.
size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(HtmlReport, TemplatesLoadFromTheProgramsResourcesWithEveryMarkerAndTheirCharset)
{
    CHtmlReport report;
    // LoadTemplates reads both templates from the program's own resources. A table with only a
    // title is enough to show that every marker survives a fill.
    ASSERT_TRUE(report.LoadTemplates());
    CHtmlTable table = report.CreateTable();
    CHtmlReport::SetTitle(table, L"T");
    report.InsertTable(table);
    const std::wstring page = report.GetPage();
    // The page must still end with the MAIN marker and a newline, so the page template's last
    // marker is kept rather than consumed.
    const std::wstring end = L"</html><!--MAIN-->\n";
    ASSERT_GE(page.size(), end.size());
    EXPECT_EQ(page.substr(page.size() - end.size()), end);
    EXPECT_NE(page.find(L"<title>Tollgate. Report</title>"), std::wstring::npos);
    EXPECT_NE(page.find(L"charset=utf-8"), std::wstring::npos);
    // The product link names the reserved domain until the project has a web site of its own.
    EXPECT_NE(page.find(L"by <a href=\"https://tollgate.example/\">Tollgate</a>"),
              std::wstring::npos);
    // Every marker stays, once, as a comment.
    for (const wchar_t* marker :
         {L"<!--DATE-->", L"<!--TEMPLATE-->", L"<!--MAIN-->", L"<!--TITLE-->", L"<!--COLUMNS-->",
          L"<!--ROWS-->", L"<!--TABLE-->"})
    {
        SCOPED_TRACE(marker);
        // Filling puts text before a marker and leaves the marker in place, so after one table
        // each marker appears exactly once.
        EXPECT_EQ(Count(page, marker), 1u);
    }
    // The title lands right before its marker, and the finished table, with its newline, lands
    // before TEMPLATE.
    EXPECT_NE(page.find(L"T<!--TITLE-->"), std::wstring::npos);
    EXPECT_NE(page.find(L"</table><!--TABLE-->\n<!--TEMPLATE-->"), std::wstring::npos);
}

TEST(HtmlReport, ATemplateWithoutOneOfItsMarkersDoesNotLoad)
{
    const wchar_t page[] = L"<html><!--DATE--><!--TEMPLATE--></html><!--MAIN-->";
    const wchar_t table[] = L"<table><!--TITLE--><!--COLUMNS--><!--ROWS--></table><!--TABLE-->";
    // Both minimal templates are accepted. A page without DATE and TEMPLATE, or a table without
    // COLUMNS and ROWS, is rejected.
    EXPECT_TRUE(CHtmlReport().SetTemplates(page, table));
    EXPECT_FALSE(CHtmlReport().SetTemplates(L"<html></html><!--MAIN-->", table));
    EXPECT_FALSE(CHtmlReport().SetTemplates(page, L"<table><!--TITLE--></table><!--TABLE-->"));
    // A module without the templates.
    EXPECT_FALSE(CHtmlReport(GetModuleHandleW(L"kernel32.dll")).LoadTemplates());
}

TEST(HtmlReport, CellsCarryTheirAlignmentAndEscapedText)
{
    // Each case gives the input text, the alignment and the exact cell written; an empty alignment
    // drops the align attribute.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* alignment;
        const wchar_t* cell;
    } cases[] = {
        {L"12", L"right", L"<td align=\"right\">12</td>\n"},
        {L"", L"left", L"<td align=\"left\"></td>\n"},
        {L"x", L"", L"<td>x</td>\n"},
        {L"<b>a & b</b>", L"left", L"<td align=\"left\">&lt;b&gt;a &amp; b&lt;/b&gt;</td>\n"},
        {L"\u00A0", L"left", L"<td align=\"left\">&nbsp;</td>\n"},
    };
    // The cases cover empty text, no alignment, markup and an ampersand that must be escaped, and
    // U+00A0 written as &nbsp;.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cell);
        std::wstring row;
        CHtmlReport::AddCell(row, c.text, c.alignment);
        EXPECT_EQ(row, c.cell);
    }
    std::wstring row;
    // The integer overload writes the number as decimal text. AddLinkCell writes the href as
    // passed here and escapes the shown text, so the quotes become &quot;.
    CHtmlReport::AddCell(row, -7, L"left");
    CHtmlReport::AddLinkCell(row, L"a%20b.htm", L"\"x\"", L"left");
    EXPECT_EQ(row, L"<td align=\"left\">-7</td>\n"
                   L"<td align=\"left\"><a href=\"a%20b.htm\">&quot;x&quot;</a></td>\n");
}

TEST(HtmlReport, HeaderCellsAndRowsFollowOneAnotherInCallOrder)
{
    CHtmlReport report;
    // Templates made only of markers let the whole page be compared as one string.
    ASSERT_TRUE(report.SetTemplates(L"<!--DATE--><!--TEMPLATE--><!--MAIN-->",
                                    L"[<!--TITLE-->|<!--COLUMNS-->|<!--ROWS-->]<!--TABLE-->"));
    CHtmlTable table = report.CreateTable();
    // SetTitle with an anchor name wraps the title in an anchor whose id and name are that text.
    CHtmlReport::SetTitle(table, L"History", L"History");
    CHtmlReport::AddColumn(table, L"\u00A0Date", L"left");
    CHtmlReport::AddColumn(table, L"\u00A0Received", L"right");
    CHtmlReport::AddColumn(table, L"#", L"");
    // FormatRowTag opens the row and cells are appended to the same string; the closing </tr> is
    // not in the string passed to AddRow.
    std::wstring row = FormatRowTag(RGB(1, 2, 3));
    CHtmlReport::AddCell(row, L"a", L"");
    CHtmlReport::AddRow(table, row);
    report.InsertTable(table);
    // InsertSeparator puts two line breaks after the table, before TEMPLATE. SetDate can come last
    // because each text goes to its own marker.
    report.InsertSeparator();
    report.SetDate(L"2016-03-07");
    EXPECT_EQ(report.GetPage(),
              L"2016-03-07<!--DATE-->"
              L"[<a id=\"History\" name=\"History\">History</a><!--TITLE-->|"
              L"<th align=\"left\">&nbsp;Date</th>\n<th align=\"right\">&nbsp;Received</th>\n"
              L"<th>#</th>\n<!--COLUMNS-->|"
              L"<tr bgcolor=\"#010203\">\n<td>a</td>\n</tr>\n<!--ROWS-->]<!--TABLE-->"
              L"<br />\n<br />\n<!--TEMPLATE--><!--MAIN-->");
}

TEST(HtmlReport, TextInsertedBeforeAMarkerIsNeverTakenForOne)
{
    // Inserted text that holds a later marker stays where it was put: the template was split
    // once, and insertions are not searched.
    CHtmlTemplate split;
    // Parse splits the text at the listed markers once, and Render puts the i-th text before the
    // i-th marker. So the Y text goes before X and the X text goes before Y.
    ASSERT_TRUE(split.Parse(L"a<!--X-->b<!--Y-->c", {L"<!--X-->", L"<!--Y-->"}));
    std::wstring out;
    split.Render(out, {L"<!--Y-->", L"<!--X-->"});
    EXPECT_EQ(out, L"a<!--Y--><!--X-->b<!--X--><!--Y-->c");

    // Through the builder a marker in a name is escaped as well.
    CHtmlReport report;
    ASSERT_TRUE(report.LoadTemplates());
    CHtmlTable table = report.CreateTable();
    // A title and a cell that spell markers come out escaped. The page keeps each real marker
    // once, and the escaped title comes before the escaped cell.
    CHtmlReport::SetTitle(table, L"<!--ROWS-->");
    std::wstring row = FormatRowTag(0);
    CHtmlReport::AddCell(row, L"<!--TITLE-->", L"left");
    CHtmlReport::AddRow(table, row);
    report.InsertTable(table);
    const std::wstring page = report.GetPage();
    EXPECT_EQ(Count(page, L"<!--ROWS-->"), 1u);
    EXPECT_EQ(Count(page, L"<!--TITLE-->"), 1u);
    EXPECT_LT(page.find(L"&lt;!--ROWS--&gt;<!--TITLE-->"), page.find(L"&lt;!--TITLE--&gt;"));
}

TEST(HtmlReport, RowTagsWriteRedGreenBlueOfAWindowsColour)
{
    // A COLORREF keeps red in its low byte, so 0xF7F4F4 is red F4, green F4 and blue F7, and it
    // prints as #F4F4F7.
    EXPECT_EQ(FormatRowTag(0xF7F4F4), L"<tr bgcolor=\"#F4F4F7\">\n");
    EXPECT_EQ(FormatRowTag(0xFFFFFF), L"<tr bgcolor=\"#FFFFFF\">\n");
    EXPECT_EQ(FormatRowTag(RGB(0x12, 0xAB, 0x0C)), L"<tr bgcolor=\"#12AB0C\">\n");
}

TEST(HtmlText, EscapingLeavesNoMarkupAndEncodingLeavesOnlySafeCharacters)
{
    // Each case holds a text with its HTML-escaped form and its URL-encoded form.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* escaped;
        const wchar_t* encoded;
    } cases[] = {
        {L"<script>alert(1)</script>", L"&lt;script&gt;alert(1)&lt;/script&gt;",
         L"%3Cscript%3Ealert%281%29%3C%2Fscript%3E"},
        {L"\"a,b\" 'c'", L"&quot;a,b&quot; &#39;c&#39;", L"%22a%2Cb%22%20%27c%27"},
        {L"R\u00e9seau \u6771.htm", L"R\u00e9seau \u6771.htm", L"R%C3%A9seau%20%E6%9D%B1.htm"},
        {L"a#b%c&d", L"a#b%c&amp;d", L"a%23b%25c%26d"},
        {L"bell\u0007 nbsp\u00A0", L"bell\uFFFD nbsp&nbsp;", L"bell%07%20nbsp%C2%A0"},
        {L"Report_filter1.htm", L"Report_filter1.htm", L"Report_filter1.htm"},
    };
    // EscapeHtml leaves # and % alone, writes U+00A0 as &nbsp; and turns a control character into
    // U+FFFD. EncodeUrl keeps letters, digits, dot and underscore, and percent-encodes the UTF-8
    // bytes of the other characters shown, with a space as %20.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.encoded);
        EXPECT_EQ(EscapeHtml(c.text), c.escaped);
        EXPECT_EQ(EncodeUrl(c.text), c.encoded);
    }
}
