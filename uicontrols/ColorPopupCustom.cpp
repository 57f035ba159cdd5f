// The system colour dialog for the colour pop-up, and its test seam.
#include "ColorPopupCustom.h"

#include "FileDialog.h"

#include <commdlg.h>

namespace
{
bool SystemColorDialog(HWND owner, COLORREF initial, COLORREF& chosen)
{
    // The dialog's sixteen custom colours last as long as the program.
    static COLORREF customColors[16] = {};
    CHOOSECOLORW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.rgbResult = initial;
    request.lpCustColors = customColors;
    request.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
    if (!ChooseColorW(&request))
        return false;
    chosen = request.rgbResult;
    return true;
}

CustomColorHandler& Handler()
{
    static CustomColorHandler handler = &SystemColorDialog;
    return handler;
}
} // namespace

CustomColorHandler SetCustomColorHandler(CustomColorHandler handler)
{
    const CustomColorHandler before = Handler();
    Handler() = handler ? handler : &SystemColorDialog;
    return before;
}

bool AskCustomColor(HWND owner, COLORREF initial, COLORREF& chosen)
{
    return fw::RunCommonDialog([&] { return Handler()(owner, initial, chosen); });
}
