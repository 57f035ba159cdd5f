// The builder of HTML reports: the page and table templates from the program's resources, tables
// filled with a title, header cells and rows, and the page they are put into. The report writer
// decides what goes into a page. Every text given here is escaped for HTML on its way in; a
// template is split at its markers once, so inserted text is never searched for markers.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A template split at its markers. Filling it puts each insertion immediately before its marker;
// the markers stay in the text as comments.
class CHtmlTemplate
{
public:
    // Splits text at the first occurrence of each marker, in the order given; false (and empty)
    // when one is missing.
    bool Parse(std::wstring_view text, std::initializer_list<const wchar_t*> markers);
    bool IsEmpty() const { return m_pieces.empty(); }

    // Appends the template with insertions[i] before marker i (as many insertions as markers).
    void Render(std::wstring& out, std::initializer_list<std::wstring_view> insertions) const;

private:
    std::vector<std::wstring> m_pieces;  // text before each marker, then the text after the last
    std::vector<std::wstring> m_markers; // in text order
};

// One table of a report: what goes before each marker of the table template.
struct CHtmlTable
{
    std::wstring title;   // before "<!--TITLE-->"
    std::wstring columns; // before "<!--COLUMNS-->"
    std::wstring rows;    // before "<!--ROWS-->"
};

class CHtmlReport
{
public:
    // Templates are loaded from module's resources (the program's own by default).
    explicit CHtmlReport(HMODULE module = GetModuleHandleW(nullptr));

    // Loads the page template (resource 179, type RT_HTML) and the table template (180); false
    // when either is missing or lacks one of its markers. A resource is read as UTF-8 up to its
    // size (or a NUL before that).
    bool LoadTemplates();
    // The same from texts (tests, other templates).
    bool SetTemplates(std::wstring_view page, std::wstring_view table);

    // A new, empty table, filled by the calls below and then put into the page.
    CHtmlTable CreateTable() const { return {}; }

    // The title; with an anchor, the title is the target of links to "#anchor".
    static void SetTitle(CHtmlTable& table, std::wstring_view title, std::wstring_view anchor = {});
    // One header cell after those before. Alignments are "left", "center" and "right"; an empty
    // one leaves the attribute out.
    static void AddColumn(CHtmlTable& table, std::wstring_view text, std::wstring_view alignment);
    // One data cell at the end of a row's text, which starts with FormatRowTag.
    static void AddCell(std::wstring& row, std::wstring_view text, std::wstring_view alignment);
    static void AddCell(std::wstring& row, int number, std::wstring_view alignment);
    // A cell holding a link; target is percent-encoded already, or an anchor "#name".
    static void AddLinkCell(std::wstring& row, std::wstring_view target, std::wstring_view text,
                            std::wstring_view alignment);
    // Closes a row and adds it after the table's rows.
    static void AddRow(CHtmlTable& table, std::wstring row);

    // Puts a table, or the separator between two tables, after what the page holds.
    void InsertTable(const CHtmlTable& table);
    void InsertSeparator();
    // The time of generation, shown after "Generated".
    void SetDate(std::wstring_view date);

    // The page with all that was put into it; empty before the templates were loaded.
    std::wstring GetPage() const;

private:
    HMODULE m_hModule;
    CHtmlTemplate m_page;  // markers DATE, TEMPLATE, MAIN
    CHtmlTemplate m_table; // markers TITLE, COLUMNS, ROWS, TABLE
    std::wstring m_date;
    std::wstring m_body; // the tables and separators, before "<!--TEMPLATE-->"
};

// The opening of a table row in a colour 0x00BBGGRR: "<tr bgcolor="#RRGGBB">" and a line end.
std::wstring FormatRowTag(COLORREF colour);
