// The colour tests' host: a test window holding one colour picker, recording the picker's
// messages, with helpers to open its pop-up and find it.
#pragma once

#include "ColorPicker.h"
#include "UiTestSupport.h"

#include <vector>

struct PickerMessage
{
    UINT message;
    COLORREF color;
    LPARAM id;
    bool operator==(const PickerMessage& other) const
    {
        return message == other.message && color == other.color && id == other.id;
    }
};

inline void PrintTo(const PickerMessage& m, std::ostream* out)
{
    *out << "{WM_USER+" << (m.message - WM_USER) << ", 0x" << std::hex << m.color << std::dec
         << ", id " << m.id << "}";
}

class PickerHost : public TestHost
{
public:
    static constexpr UINT kId = 1007;

    explicit PickerHost(const RECT& place = {0, 0, 300, 200}, POINT pickerAt = {10, 10})
        : TestHost(place)
    {
        EXPECT_TRUE(
            picker.Create({pickerAt.x, pickerAt.y, pickerAt.x + 90, pickerAt.y + 20}, *this, kId));
    }
    ~PickerHost() override
    {
        // The picker before its parent, while both objects live.
        picker.DestroyWindow();
    }

    // Clicks the picker as its parent sees the click, and returns the pop-up it opened.
    CColorPopup* Open()
    {
        SendMessageW(*this, WM_COMMAND, MAKEWPARAM(kId, BN_CLICKED), LPARAM(picker.GetHwnd()));
        return Popup();
    }
    static CColorPopup* Popup()
    {
        const HWND hwnd = FindWindowW(L"Tollgate.ColorPopup", nullptr);
        return hwnd ? dynamic_cast<CColorPopup*>(fw::Window::FromHandle(hwnd)) : nullptr;
    }

    CColorPicker picker;
    std::vector<PickerMessage> received;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message >= WM_USER + 1001 && message <= WM_USER + 1005)
        {
            received.push_back({message, COLORREF(wParam), lParam});
            result = 0;
            return true;
        }
        return false;
    }
};
