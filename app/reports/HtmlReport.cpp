// The HTML report builder: templates, tables, cells and the page.
#include "HtmlReport.h"

#include "HtmlText.h"
#include "TextConversion.h"
#include "resource.h"

#include <cwchar>

namespace
{
const wchar_t kDateMarker[] = L"<!--DATE-->";
const wchar_t kTemplateMarker[] = L"<!--TEMPLATE-->";
const wchar_t kMainMarker[] = L"<!--MAIN-->";
const wchar_t kTitleMarker[] = L"<!--TITLE-->";
const wchar_t kColumnsMarker[] = L"<!--COLUMNS-->";
const wchar_t kRowsMarker[] = L"<!--ROWS-->";
const wchar_t kTableMarker[] = L"<!--TABLE-->";
const wchar_t kSeparator[] = L"<br />\n<br />\n";

// A resource's text: its bytes as UTF-8, bounded by the resource's size and by a NUL before it.
bool LoadHtmlResource(HMODULE module, UINT id, std::wstring& text)
{
    // Type 23 is RT_HTML.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    // A resource that cannot be loaded or locked fails the same way as one that is not found.
    const auto* bytes = static_cast<const char*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes)
        return false;
    std::string_view data(bytes, size);
    // With no NUL the whole resource is used, because find returns npos and substr then takes
    // everything.
    data = data.substr(0, data.find('\0'));
    text = FromUtf8(data);
    return true;
}

void AppendAlignment(std::wstring& out, std::wstring_view alignment)
{
    if (alignment.empty())
        return;
    out += L" align=\"";
    out += EscapeHtml(alignment);
    out += L'"';
}
} // namespace

bool CHtmlTemplate::Parse(std::wstring_view text, std::initializer_list<const wchar_t*> markers)
{
    m_pieces.clear();
    m_markers.clear();
    size_t from = 0;
    for (const wchar_t* marker : markers)
    {
        // Each search starts after the previous marker, so the markers must appear in the given
        // order; for example a TITLE placed after COLUMNS fails.
        const size_t at = text.find(marker, from);
        if (at == std::wstring_view::npos)
        {
            // Both lists are cleared on failure, so IsEmpty is true and Render writes nothing.
            m_pieces.clear();
            m_markers.clear();
            return false;
        }
        m_pieces.emplace_back(text.substr(from, at - from));
        m_markers.emplace_back(marker);
        from = at + m_markers.back().size();
    }
    // There is always one piece more than there are markers: the text after the last marker.
    m_pieces.emplace_back(text.substr(from));
    return true;
}

void CHtmlTemplate::Render(std::wstring& out,
                           std::initializer_list<std::wstring_view> insertions) const
{
    if (m_pieces.empty())
        return;
    // With fewer insertions than markers, the markers left over get nothing before them; any extra
    // insertions are ignored.
    auto insertion = insertions.begin();
    for (size_t i = 0; i < m_markers.size(); ++i)
    {
        out += m_pieces[i];
        if (insertion != insertions.end())
            out += *insertion++;
        // The marker stays in the output as a comment after its insertion.
        out += m_markers[i];
    }
    out += m_pieces.back();
}

CHtmlReport::CHtmlReport(HMODULE module) : m_hModule(module)
{
}

bool CHtmlReport::LoadTemplates()
{
    std::wstring page;
    std::wstring table;
    // A null module fails before any resource lookup.
    if (!m_hModule || !LoadHtmlResource(m_hModule, IDR_REPORT_PAGE, page) ||
        !LoadHtmlResource(m_hModule, IDR_REPORT_TABLE, table))
        return false;
    return SetTemplates(page, table);
}

bool CHtmlReport::SetTemplates(std::wstring_view page, std::wstring_view table)
{
    // Both templates are parsed even when the first fails, so each one ends either filled or empty
    // on its own.
    const bool pageOk = m_page.Parse(page, {kDateMarker, kTemplateMarker, kMainMarker});
    const bool tableOk =
        m_table.Parse(table, {kTitleMarker, kColumnsMarker, kRowsMarker, kTableMarker});
    return pageOk && tableOk;
}

void CHtmlReport::SetTitle(CHtmlTable& table, std::wstring_view title, std::wstring_view anchor)
{
    if (anchor.empty())
    {
        table.title += EscapeHtml(title);
        return;
    }
    // The anchor is escaped and set as both id and name.
    table.title += L"<a id=\"" + EscapeHtml(anchor) + L"\" name=\"" + EscapeHtml(anchor) + L"\">";
    table.title += EscapeHtml(title);
    table.title += L"</a>";
}

void CHtmlReport::AddColumn(CHtmlTable& table, std::wstring_view text, std::wstring_view alignment)
{
    table.columns += L"<th";
    AppendAlignment(table.columns, alignment);
    table.columns += L'>';
    table.columns += EscapeHtml(text);
    table.columns += L"</th>\n";
}

void CHtmlReport::AddCell(std::wstring& row, std::wstring_view text, std::wstring_view alignment)
{
    row += L"<td";
    AppendAlignment(row, alignment);
    row += L'>';
    row += EscapeHtml(text);
    row += L"</td>\n";
}

void CHtmlReport::AddCell(std::wstring& row, int number, std::wstring_view alignment)
{
    AddCell(row, std::to_wstring(number), alignment);
}

void CHtmlReport::AddLinkCell(std::wstring& row, std::wstring_view target, std::wstring_view text,
                              std::wstring_view alignment)
{
    row += L"<td";
    AppendAlignment(row, alignment);
    row += L"><a href=\"";
    row += EscapeHtml(target);
    row += L"\">";
    row += EscapeHtml(text);
    row += L"</a></td>\n";
}

void CHtmlReport::AddRow(CHtmlTable& table, std::wstring row)
{
    // The row text starts with the opening from FormatRowTag; only the closing tag is added here.
    table.rows += row;
    table.rows += L"</tr>\n";
}

void CHtmlReport::InsertTable(const CHtmlTable& table)
{
    // The table is rendered into the body at once, so changes made to it afterwards do not show.
    // Nothing goes before the TABLE marker.
    m_table.Render(m_body, {table.title, table.columns, table.rows, {}});
}

void CHtmlReport::InsertSeparator()
{
    m_body += kSeparator;
}

void CHtmlReport::SetDate(std::wstring_view date)
{
    m_date = EscapeHtml(date);
}

std::wstring CHtmlReport::GetPage() const
{
    std::wstring page;
    // The reserve is only a size estimate: the body plus room for the page template.
    page.reserve(m_body.size() + 4096);
    // Nothing goes before the MAIN marker.
    m_page.Render(page, {m_date, m_body, {}});
    return page;
}

std::wstring FormatRowTag(COLORREF colour)
{
    wchar_t text[32];
    // COLORREF keeps red in its low byte, so 0x00336699 gives "#996633"; the tag is always the
    // same length and fits the buffer.
    std::swprintf(text, std::size(text), L"<tr bgcolor=\"#%02X%02X%02X\">\n",
                  unsigned(GetRValue(colour)), unsigned(GetGValue(colour)),
                  unsigned(GetBValue(colour)));
    return text;
}
