// Reporting exceptions caught at the boundaries where the system calls us.
#include "UnhandledException.h"

#include <windows.h>

namespace fw
{
namespace
{
void ShowInMessageBox(std::exception_ptr error)
{
    // A null caption gives the system's default title; with no owner the box shows even when no
    // window is left.
    MessageBoxW(nullptr, DescribeException(error).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

ExceptionReporter g_reporter = ShowInMessageBox;
} // namespace

ExceptionReporter SetExceptionReporter(ExceptionReporter reporter)
{
    const ExceptionReporter previous = g_reporter;
    // A null reporter is replaced, so g_reporter is never null and ReportCurrentException calls it
    // without a check.
    g_reporter = reporter ? reporter : ShowInMessageBox;
    return previous;
}

void ReportCurrentException() noexcept
{
    try
    {
        g_reporter(std::current_exception());
    }
    catch (...)
    {
    }
}

std::wstring DescribeException(std::exception_ptr error)
{
    try
    {
        // A null pointer throws nothing and falls through to the generic text.
        if (error)
            std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        const char* what = e.what();
        const int length = MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
        // The length counts the terminating NUL, so 1 means an empty what(), which also gets the
        // generic text.
        if (length > 1)
        {
            std::wstring text(size_t(length), L'\0');
            MultiByteToWideChar(CP_ACP, 0, what, -1, text.data(), length);
            // Drops the NUL the conversion wrote.
            text.resize(size_t(length - 1));
            return text;
        }
    }
    catch (...)
    {
    }
    return L"An unexpected error occurred.";
}
} // namespace fw
