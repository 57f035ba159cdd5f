// The engine's error object.
#include "TarnException.h"

#include <utility>

CTarnException::CTarnException(std::string message, int code, bool display)
    : m_message(std::move(message)), m_code(code), m_display(display)
{
}

std::wstring CTarnException::GetMessage() const
{
    // Checked first because a zero length is an error for the conversion call, not empty text.
    if (m_message.empty())
        return {};
    const int size = static_cast<int>(m_message.size());
    // Two calls: this one counts the UTF-16 units, and the next fills a string of exactly that
    // length.
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, m_message.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, m_message.data(), size, text.data(), length);
    return text;
}

int CTarnException::GetCode() const
{
    return m_code;
}

bool CTarnException::ShouldDisplay() const
{
    return m_display;
}
