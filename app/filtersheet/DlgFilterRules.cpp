// The rule lists' shared layout, Remove helper and field parsing.
#include "DlgFilterRules.h"

#include "DottedAddress.h"
#include "TextConversion.h"

#include <cwctype>

void SetUpRuleList(CExtListCtrl& list, const wchar_t* heading, const wchar_t* section)
{
    list.m_bSaveColumns = true;
    list.m_strSection = section;
    list.SetItemHeight(16);
    // Clears the two lowest bits of the grid-line flags and leaves any other bits as they were.
    list.m_nGridLines &= ~3;
    list.AddColumn(L"Type", 85);
    list.AddColumn(heading, 200);
    list.AddColumn(L"Action", 75);
    list.LoadColumnWidths(L"Columns width");
    list.LoadColumnOrder(L"Columns order");
}

namespace
{
// The digits of one decimal number from pos; false when none or above max.
bool ReadNumber(const std::wstring& text, size_t& pos, unsigned max, unsigned& value)
{
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && iswdigit(text[pos]))
    {
        value = value * 10 + unsigned(text[pos] - L'0');
        // The check runs before pos moves, so a sixth digit fails even after leading zeros:
        // "00080" gives 80, but "000080" is refused. Five digits keep the value far below unsigned
        // overflow.
        if (value > max || pos - start >= 5)
            return false;
        ++pos;
    }
    // Fails when there is no digit at pos, as with an empty text or a dot.
    return pos > start;
}

std::wstring Trimmed(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && iswspace(text[first]))
        ++first;
    while (last > first && iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

bool ParseDottedAddress(const std::wstring& input, uint32_t& address)
{
    const std::wstring text = Trimmed(input);
    size_t pos = 0;
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            // Parts are split by exactly one dot, so "1..2.3.4" fails at the second dot.
            if (pos >= text.size() || text[pos] != L'.')
                return false;
            ++pos;
        }
        unsigned octet = 0;
        if (!ReadNumber(text, pos, 255, octet))
            return false;
        value |= uint32_t(octet) << (8 * part); // the first octet in the lowest-addressed byte
    }
    // Text after the fourth part, such as ".5", fails.
    if (pos != text.size())
        return false;
    // On failure, address keeps whatever it held before.
    address = value;
    return true;
}

bool ParsePort(const std::wstring& input, int& port)
{
    const std::wstring text = Trimmed(input);
    size_t pos = 0;
    unsigned value = 0;
    // Both "" and "80x" fail: the first has no digits, the second has text left over.
    if (!ReadNumber(text, pos, 65535, value) || pos != text.size())
        return false;
    port = int(value);
    return true;
}

std::wstring AddressText(uint32_t address)
{
    return FromUtf8(DottedAddress(address));
}
