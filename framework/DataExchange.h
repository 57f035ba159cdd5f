// Dialog data exchange: moves values between a dialog's fields and its controls in either
// direction, and on the way back rejects what does not parse with a message. Dialogs and property
// pages call it from their DoDataExchange.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace fw
{
class Window;

class DataExchange
{
public:
    // save: true reads the controls into the fields, false writes the fields to the controls.
    DataExchange(HWND dialog, bool save) : m_hDialog(dialog), m_bSave(save) {}

    DataExchange(const DataExchange&) = delete;
    DataExchange& operator=(const DataExchange&) = delete;

    bool IsSaving() const { return m_bSave; }
    HWND GetDialog() const { return m_hDialog; }
    // True once a step failed; every later step then does nothing, so a field read before the
    // failure keeps its value and none after it is touched.
    bool Failed() const { return m_bFailed; }

    // The whole text of an edit or static.
    void Text(int id, std::wstring& value);
    // A decimal integer, surrounding blanks allowed; anything else, or a value outside int, fails
    // with "Enter an integer.".
    void Int(int id, int& value);
    // An integer as Int, then within [min, max]: otherwise "Enter an integer between %1 and %2.".
    void IntRange(int id, int& value, int min, int max);
    // A check box's state: 0 clear, 1 checked, 2 indeterminate.
    void Check(int id, int& value);
    // A combo box's selected index, -1 when none is selected.
    void ComboIndex(int id, int& value);
    // Subclasses the item into object the first time (whichever the direction); an owner-drawn
    // list view is then asked to measure its rows again, since the measuring it did while the
    // dialog was being created came before it had its object.
    void Control(int id, Window& object);

    // Reports a value the dialog itself finds wrong: shows message, puts the focus on the item
    // (selecting an edit's text) and marks the exchange failed.
    void Fail(int id, const std::wstring& message);

private:
    HWND Item(int id) const { return GetDlgItem(m_hDialog, id); }

    HWND m_hDialog;
    bool m_bSave;
    bool m_bFailed = false;
};

// Replaces "%1", "%2", ... of text by the arguments in order ("%%" stays "%%").
std::wstring SubstituteArguments(const std::wstring& text,
                                 std::initializer_list<std::wstring> arguments);
} // namespace fw
