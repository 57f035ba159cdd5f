// What happens to an exception that reaches a window procedure, a hook procedure or the message
// loop: it is reported there and never unwinds into user32 or comctl32.
#pragma once

#include <exception>
#include <string>

namespace fw
{
// Shows or records an exception that no handler caught.
using ExceptionReporter = void (*)(std::exception_ptr error);

// Installs the reporter and returns the one before; null restores the default, which shows the
// exception's text in a message box. The application installs one that knows its own error type;
// tests install one that records.
ExceptionReporter SetExceptionReporter(ExceptionReporter reporter);

// Hands the exception being handled to the reporter; to be called from a catch (...) block.
// Never throws: an exception thrown by the reporter itself is dropped.
void ReportCurrentException() noexcept;

// The text of an exception: what() read in the ANSI code page, or a generic text for anything
// that is not a std::exception.
std::wstring DescribeException(std::exception_ptr error);
} // namespace fw
