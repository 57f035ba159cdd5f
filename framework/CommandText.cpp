// Splitting a command's string into prompt and tool tip.
#include "CommandText.h"

#include "StringResource.h"

namespace fw
{
std::wstring CommandPrompt(UINT id)
{
    const std::wstring text = LoadStringResource(id);
    return text.substr(0, text.find(L'\n'));
}

std::wstring CommandToolTip(UINT id)
{
    const std::wstring text = LoadStringResource(id);
    const size_t newline = text.find(L'\n');
    return newline == std::wstring::npos ? std::wstring() : text.substr(newline + 1);
}
} // namespace fw
