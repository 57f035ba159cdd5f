// Writing the CSV files of a report.
#include "CsvExport.h"

#include "ByteCount.h"
#include "DottedAddress.h"
#include "ReportFiles.h"
#include "TextConversion.h"

namespace
{
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Collects one line: fields joined by the delimiter, each made safe by CsvField.
class CsvLine
{
public:
    explicit CsvLine(std::wstring_view delimiter) : m_delimiter(delimiter) {}

    CsvLine& Add(std::wstring_view value, bool fromOutside)
    {
        // The delimiter goes only between fields; an empty one runs the fields together.
        if (!m_bFirst)
            m_text += m_delimiter;
        m_bFirst = false;
        m_text += CsvField(value, m_delimiter, fromOutside);
        return *this;
    }
    // Ends the line and appends it to the file's text.
    void AppendTo(std::wstring& file)
    {
        file += m_text;
        file += L"\r\n";
    }

private:
    std::wstring_view m_delimiter;
    std::wstring m_text;
    bool m_bFirst = true;
};

std::wstring HostFile(const ReportFilter& filter, std::wstring_view delimiter)
{
    std::wstring text;
    // The title goes through CsvField as outside text, so a filter name holding the delimiter or
    // starting like a formula is guarded like any other name.
    CsvLine(delimiter).Add(L"# IP: " + filter.name, true).AppendTo(text);
    for (const ReportHost& host : filter.hosts)
    {
        const std::wstring dotted = FromAnsi(DottedAddress(host.address));
        CsvLine line(delimiter);
        line.Add(dotted, false)
            .Add(FromUtf8(ReportHostName(host)), true)
            .Add(FromAnsi(host.country), true)
            .Add(FormatByteCount(host.received), false)
            .Add(FormatByteCount(host.sent), false)
            .Add(FormatByteCount(host.received + host.sent), false)
            .Add(host.lastUpdate == 0 ? L"" : ReportTimeText(host.lastUpdate, L"%Y-%m-%d %H:%M:%S"),
                 false);
        line.AppendTo(text);
    }
    return text;
}

std::wstring DayFile(const ReportFilter& filter, std::wstring_view delimiter)
{
    std::wstring text;
    CsvLine(delimiter).Add(L"# History: " + filter.name, true).AppendTo(text);
    for (const ReportDay& day : filter.days)
    {
        CsvLine line(delimiter);
        line.Add(ReportTimeText(day.day, L"%Y-%m-%d  %A"), false)
            .Add(FormatByteCount(day.received), false)
            .Add(FormatByteCount(day.sent), false)
            .Add(FormatByteCount(day.received + day.sent), false);
        line.AppendTo(text);
    }
    return text;
}

bool WriteCsvFile(const std::wstring& path, const std::wstring& text)
{
    std::wstring error;
    // Lines end in CR LF already; a line end inside a quoted field stays as it came.
    if (WriteReportFile(path, kByteOrderMark + ToUtf8(text), error))
        return true;
    ShowWriteFailure(path, error);
    return false;
}
} // namespace

std::wstring CsvField(std::wstring_view value, std::wstring_view delimiter, bool fromOutside)
{
    std::wstring field;
    // The "'" is added before the quoting test, so for example "=1+1" from outside becomes "'=1+1"
    // and is then quoted only if it holds the delimiter.
    if (fromOutside && !value.empty() &&
        (value[0] == L'=' || value[0] == L'+' || value[0] == L'-' || value[0] == L'@' ||
         value[0] == L'\t' || value[0] == L'\r'))
        field += L'\'';
    field += value;
    // For example, with delimiter ",", the field say "hi" becomes "say ""hi""" with outer quotes,
    // and a,b becomes "a,b".
    const bool quote = (!delimiter.empty() && field.find(delimiter) != std::wstring::npos) ||
                       field.find_first_of(L"\"\r\n") != std::wstring::npos;
    if (!quote)
        return field;
    std::wstring quoted = L"\"";
    for (const wchar_t c : field)
    {
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    quoted += L'"';
    return quoted;
}

bool ExportCsv(const Report& report, const std::wstring& delimiter)
{
    const size_t count = report.filters.size();
    // The names come back host files first, then day files: file k is files[k] and its day file is
    // files[count + k].
    const std::vector<std::wstring> files = CsvReportFiles(report.path, count);
    if (!ConfirmReplace(files))
        return false;
    bool all = true;
    for (size_t k = 0; k < count; ++k)
        all = WriteCsvFile(files[k], HostFile(report.filters[k], delimiter)) && all;
    for (size_t k = 0; k < count; ++k)
        all = WriteCsvFile(files[count + k], DayFile(report.filters[k], delimiter)) && all;
    return all;
}
