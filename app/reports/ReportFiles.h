// The files of one report run: their names, derived from the path the user chose; the one
// question before any of them is replaced; writing a file as UTF-8 with CR LF line ends; and the
// time texts of the rows. Both report writers use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The chosen path taken apart: base is the path without the extension of its file name (the part
// from the file name's last "." on; all of it when the file name has no "."), title the file
// name without folder and extension, extension the text after that "." (empty without one).
struct ReportPath
{
    std::wstring base;
    std::wstring title;
    std::wstring extension;
};

ReportPath SplitReportPath(const std::wstring& path);

// Whether the chosen file's extension asks for the CSV export: "csv" in any case.
bool IsCsvExtension(std::wstring_view extension);

// "<prefix>_<kind><number>.<extension>", as "Report_filter2.htm" or "data_ip1.csv".
std::wstring NumberedFileName(const std::wstring& prefix, const wchar_t* kind, size_t number,
                              const wchar_t* extension);

// The files an HTML run writes, in the order written: with one filter the chosen path; with n > 1
// the n numbered pages, then the chosen path.
std::vector<std::wstring> HtmlReportFiles(const std::wstring& path, size_t filterCount);
// The files a CSV run writes: the n host files, then the n day files; never the chosen path.
std::vector<std::wstring> CsvReportFiles(const std::wstring& path, size_t filterCount);

// Asks once, naming them, whether the files of the list that exist may be replaced; true when
// none exists or the user agreed.
bool ConfirmReplace(const std::vector<std::wstring>& files);

// Writes the bytes as the whole content of the file, which is created or replaced. False with
// the system's reason in error.
bool WriteReportFile(const std::wstring& path, std::string_view bytes, std::wstring& error);
// Tells the user that a file could not be written, and why.
void ShowWriteFailure(const std::wstring& path, const std::wstring& error);

// Wide text as UTF-8 with every line end (LF or CR LF) as CR LF.
std::string ToUtf8WithCrLf(std::wstring_view text);

// A time (seconds since 1970) as local time in a wcsftime format, whose %A is the English
// weekday; empty for a time the runtime cannot convert (before 1970 on Windows, after 3000).
std::wstring ReportTimeText(int64_t time, const wchar_t* format);
