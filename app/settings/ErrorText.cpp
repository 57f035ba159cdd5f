// FormatErrorText.
#include "ErrorText.h"

#include "SystemHelpers.h"

#include <string>

// A message takes precedence over the code; the system's text is used only when there is no
// message and the code is nonzero, so code 5 with an empty message gives the heading plus that
// code's system text.
std::wstring FormatErrorText(const CTarnException& error)
{
    const int code = error.GetCode();
    const std::wstring message = error.GetMessage();
    const std::wstring heading = L"Application Error[ " + std::to_wstring(code) + L" ]:\n";
    if (!message.empty())
        return heading + message + L"\n";
    if (code != 0)
        return heading + GetSystemErrorText(static_cast<DWORD>(code));
    return {};
}
