// Dialog data exchange: the steps for text, numbers, check boxes, combo boxes and controls.
#include "DataExchange.h"

#include "MessageBox.h"
#include "Window.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <vector>

namespace fw
{
namespace
{
// A decimal int with optional blanks around it; false for anything else.
bool ParseInt(const std::wstring& text, int& value)
{
    // Implements the dialog data-exchange steps. Each step reads its control into the value when
    // m_bSave is set, and writes the value into the control otherwise. After a failure, m_bFailed
    // makes every later step return at once. Fail reports only the first problem and moves the
    // focus to its control. Integer input goes through ParseInt, which accepts only one decimal
    // int with optional blanks around it.
    const wchar_t* begin = text.c_str();
    while (iswspace(*begin))
        ++begin;
    // An empty or all-blank text is refused here.
    if (*begin == L'\0')
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long parsed = wcstoll(begin, &end, 10);
    // Parsing as long long lets values just outside int reach the range check: "2147483648" parses
    // but is refused.
    if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    // wcstoll accepts a sign; it must be followed by a digit, which end == begin already checked.
    while (iswspace(*end))
        ++end;
    // Trailing text after the number and its blanks, as in "12a", makes the whole text invalid.
    if (*end != L'\0')
        return false;
    value = int(parsed);
    return true;
}

std::wstring WindowText(HWND hwnd)
{
    // The extra character leaves room for the NUL that GetWindowTextW writes; the string is then
    // cut to the count actually copied.
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

bool IsOwnerDrawnListView(HWND hwnd)
{
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, int(std::size(className)));
    // Only a list view with the fixed owner-draw style matches; the class name is compared without
    // case.
    return CompareStringOrdinal(className, -1, WC_LISTVIEWW, -1, TRUE) == CSTR_EQUAL &&
           (GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_OWNERDRAWFIXED);
}

// A list view measures its rows again when told that its size changed.
void MeasureRowsAgain(HWND list)
{
    RECT rect{};
    GetWindowRect(list, &rect);
    WINDOWPOS position{};
    position.hwnd = list;
    position.cx = rect.right - rect.left;
    position.cy = rect.bottom - rect.top;
    position.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SendMessageW(list, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}
} // namespace

std::wstring SubstituteArguments(const std::wstring& text,
                                 std::initializer_list<std::wstring> arguments)
{
    const std::vector<std::wstring> values(arguments);
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // %1 to %9 pick arguments by position; a % with no digit after it, or with a digit beyond
        // the arguments, is copied as it stands: with two arguments "%3" stays "%3".
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9')
        {
            const size_t index = size_t(text[i + 1] - L'1');
            if (index < values.size())
            {
                result += values[index];
                // Skips the digit so that it is not copied after the argument.
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

void DataExchange::Text(int id, std::wstring& value)
{
    if (m_bFailed)
        return;
    if (m_bSave)
        value = WindowText(Item(id));
    else
        SetWindowTextW(Item(id), value.c_str());
}

void DataExchange::Int(int id, int& value)
{
    if (m_bFailed)
        return;
    if (!m_bSave)
    {
        SetWindowTextW(Item(id), std::to_wstring(value).c_str());
        return;
    }
    int parsed = 0;
    if (!ParseInt(WindowText(Item(id)), parsed))
    {
        Fail(id, L"Enter an integer.");
        return;
    }
    value = parsed;
}

void DataExchange::IntRange(int id, int& value, int min, int max)
{
    if (m_bFailed)
        return;
    if (!m_bSave)
    {
        // Writing the value needs no range check, so it goes through Int.
        Int(id, value);
        return;
    }
    int parsed = 0;
    if (!ParseInt(WindowText(Item(id)), parsed) || parsed < min || parsed > max)
    {
        Fail(id, SubstituteArguments(L"Enter an integer between %1 and %2.",
                                     {std::to_wstring(min), std::to_wstring(max)}));
        return;
    }
    value = parsed;
}

void DataExchange::Check(int id, int& value)
{
    if (m_bFailed)
        return;
    if (m_bSave)
        value = int(SendMessageW(Item(id), BM_GETCHECK, 0, 0));
    else
        SendMessageW(Item(id), BM_SETCHECK, WPARAM(value), 0);
}

void DataExchange::ComboIndex(int id, int& value)
{
    if (m_bFailed)
        return;
    if (m_bSave)
        value = int(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
    else
        SendMessageW(Item(id), CB_SETCURSEL, WPARAM(value), 0);
}

void DataExchange::Control(int id, Window& object)
{
    // An object already attached is left alone, so repeated exchanges subclass the control only
    // once.
    if (m_bFailed || object.IsAttached())
        return;
    const HWND item = Item(id);
    if (!object.SubclassWindow(item))
        return;
    if (IsOwnerDrawnListView(item))
        MeasureRowsAgain(item);
}

void DataExchange::Fail(int id, const std::wstring& message)
{
    // Only the first failure shows a message; later calls do nothing.
    if (m_bFailed)
        return;
    m_bFailed = true;
    ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    const HWND item = Item(id);
    // Without a control of that id, the message is all the user gets.
    if (!item)
        return;
    SetFocus(item);
    wchar_t className[32] = {};
    GetClassNameW(item, className, int(std::size(className)));
    // Selecting all of an edit's text lets the user type the correction over it.
    if (CompareStringOrdinal(className, -1, L"Edit", -1, TRUE) == CSTR_EQUAL)
        SendMessageW(item, EM_SETSEL, 0, -1);
}
} // namespace fw
