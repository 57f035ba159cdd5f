// FormatByteCount: fixed-point text with the integer digits grouped by spaces.
#include "ByteCount.h"

#include "Settings.h"

#include <cwchar>

std::wstring FormatByteCount(double bytes, int view)
{
    // Multiplying by 1/1024 once per step, as the figures have always been computed.
    constexpr double kPerKilo = 0.0009765625;
    wchar_t text[400];
    switch (view)
    {
    case 1:
        std::swprintf(text, std::size(text), L"%.3f Kb", bytes * kPerKilo);
        break;
    case 2:
        std::swprintf(text, std::size(text), L"%.3f Mb", bytes * kPerKilo * kPerKilo);
        break;
    case 3:
        std::swprintf(text, std::size(text), L"%.3f Gb", bytes * kPerKilo * kPerKilo * kPerKilo);
        break;
    default:
        std::swprintf(text, std::size(text), L"%.0f", bytes);
        break;
    }
    const std::wstring plain = text;
    const size_t point = plain.rfind(L'.');
    const size_t integerEnd = point == std::wstring::npos ? plain.size() : point;

    // Groups of three from the right; a sign stays in front of the first group.
    std::wstring grouped;
    size_t digitsLeft = integerEnd;
    for (size_t i = 0; i < integerEnd; ++i, --digitsLeft)
    {
        grouped += plain[i];
        if (digitsLeft > 1 && (digitsLeft - 1) % 3 == 0 && plain[i] != L'-')
            grouped += L' ';
    }
    return grouped + plain.substr(integerEnd);
}

std::wstring FormatByteCount(double bytes)
{
    return FormatByteCount(bytes, g_Settings.G_View);
}
