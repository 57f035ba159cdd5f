// Report file names, the replace question, writing files and time texts.
#include "ReportFiles.h"

#include "Handle.h"
#include "MessageBox.h"
#include "SystemHelpers.h"

#include <windows.h>

#include <ctime>
#include <cwchar>

namespace
{
// How many existing files the replace question names before it only counts the rest.
constexpr size_t kNamedFiles = 6;
} // namespace

// Looks for a "." only inside the file name: "C:\a.b\report" has its dot at index 4, before
// nameStart 7, so base is the whole path and extension is empty; "C:\r\Week.htm" gives base
// "C:\r\Week", title "Week", extension "htm".
ReportPath SplitReportPath(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    ReportPath parts;
    if (dot == std::wstring::npos || dot < nameStart)
    {
        parts.base = path;
    }
    else
    {
        parts.base = path.substr(0, dot);
        parts.extension = path.substr(dot + 1);
    }
    parts.title = parts.base.substr(nameStart);
    return parts;
}

bool IsCsvExtension(std::wstring_view extension)
{
    return extension.size() == 3 && (extension[0] == L'c' || extension[0] == L'C') &&
           (extension[1] == L's' || extension[1] == L'S') &&
           (extension[2] == L'v' || extension[2] == L'V');
}

// Joins the parts with no checks; for example ("C:\r\Week", "filter", 2, "htm") gives
// "C:\r\Week_filter2.htm".
std::wstring NumberedFileName(const std::wstring& prefix, const wchar_t* kind, size_t number,
                              const wchar_t* extension)
{
    return prefix + L"_" + kind + std::to_wstring(number) + L"." + extension;
}

// For "C:\r\Week.htm" with 2 filters this gives Week_filter1.htm, Week_filter2.htm, then Week.htm;
// with 0 or 1 filters it gives only the chosen path.
std::vector<std::wstring> HtmlReportFiles(const std::wstring& path, size_t filterCount)
{
    std::vector<std::wstring> files;
    if (filterCount > 1)
    {
        const std::wstring base = SplitReportPath(path).base;
        for (size_t k = 1; k <= filterCount; ++k)
            files.push_back(NumberedFileName(base, L"filter", k, L"htm"));
    }
    files.push_back(path);
    return files;
}

// With 2 filters this gives base_ip1.csv, base_ip2.csv, base_history1.csv, base_history2.csv; with
// 0 filters the list is empty.
std::vector<std::wstring> CsvReportFiles(const std::wstring& path, size_t filterCount)
{
    const std::wstring base = SplitReportPath(path).base;
    std::vector<std::wstring> files;
    for (size_t k = 1; k <= filterCount; ++k)
        files.push_back(NumberedFileName(base, L"ip", k, L"csv"));
    for (size_t k = 1; k <= filterCount; ++k)
        files.push_back(NumberedFileName(base, L"history", k, L"csv"));
    return files;
}

// A path counts as existing when its attributes can be read, so a folder of that name counts too;
// No is the default button.
bool ConfirmReplace(const std::vector<std::wstring>& files)
{
    std::vector<const std::wstring*> existing;
    for (const std::wstring& file : files)
    {
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
            existing.push_back(&file);
    }
    if (existing.empty())
        return true;
    std::wstring text =
        existing.size() == 1 ? L"This file already exists:\n\n" : L"These files already exist:\n\n";
    // Names at most kNamedFiles paths; with 8 existing files it names 6 and adds "and 2 more".
    for (size_t i = 0; i < existing.size() && i < kNamedFiles; ++i)
        text += *existing[i] + L"\n";
    if (existing.size() > kNamedFiles)
        text += L"and " + std::to_wstring(existing.size() - kNamedFiles) + L" more\n";
    text +=
        existing.size() == 1 ? L"\nDo you want to replace it?" : L"\nDo you want to replace them?";
    return fw::ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool WriteReportFile(const std::wstring& path, std::string_view bytes, std::wstring& error)
{
    // CREATE_ALWAYS truncates an existing file; share mode 0 keeps other opens out while writing.
    fw::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        error = GetSystemErrorText(GetLastError());
        return false;
    }
    while (!bytes.empty())
    {
        // WriteFile takes a DWORD length, so data is written in chunks of at most 1 GiB; the loop
        // also covers partial writes.
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
        DWORD written = 0;
        // A write that reports success but wrote 0 bytes counts as a failure, since otherwise the
        // loop would never end.
        if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) || written == 0)
        {
            error = GetSystemErrorText(GetLastError());
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

void ShowWriteFailure(const std::wstring& path, const std::wstring& error)
{
    std::wstring text = L"The report file could not be written:\n" + path;
    if (!error.empty())
        text += L"\n\n" + error;
    fw::ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Adds CR only before an LF not already preceded by one: "a\nb" becomes "a\r\nb", "a\r\nb" stays
// the same, and a lone CR stays alone.
std::string ToUtf8WithCrLf(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c < 0x80)
        {
            if (c == L'\n' && (i == 0 || text[i - 1] != L'\r'))
                out += '\r';
            out += static_cast<char>(c);
            continue;
        }
        uint32_t code = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            // Joins a high and low surrogate: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80.
            code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            code = 0xFFFD; // a lone surrogate
        }
        // Each branch writes the leading bytes; the final continuation byte after the branches is
        // shared by the 2-, 3- and 4-byte forms.
        if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Returns empty if the time cannot be converted to local time, or if the formatted text does not
// fit the 80-character buffer (wcsftime then returns 0).
std::wstring ReportTimeText(int64_t time, const wchar_t* format)
{
    const __time64_t value = time;
    std::tm local{};
    if (_localtime64_s(&local, &value) != 0)
        return {};
    wchar_t text[80];
    if (std::wcsftime(text, std::size(text), format, &local) == 0)
        return {};
    return text;
}
