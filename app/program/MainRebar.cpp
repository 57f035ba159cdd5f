// The main rebar's bands: the menu bar and the tool bar.
#include "MainRebar.h"

#include "GdiObject.h"
#include "StandardIds.h"
#include "resource.h"

#include <iterator>

namespace
{
constexpr int kImageSize = 32;
constexpr COLORREF kImageMask = RGB(255, 0, 255);
// Passed to the list as its initial room for images.
constexpr int kImageRoom = 14;
// Bounds for TB_SETBUTTONWIDTH: each button is between 32 and 56 pixels wide.
constexpr int kLeastButtonWidth = 32;
constexpr int kMostButtonWidth = 56;
// Width values passed to InsertBand for the menu band and the tool-bar band.
constexpr int kMenuBandWidth = 2047;
constexpr int kToolBandWidth = 32767;

// The tool bar's positions: three groups of buttons between two separators.
struct ToolButton
{
    // CreateToolBar gives these positions no command, image or text.
    const wchar_t* text; // null for a separator
    UINT command;
    // Index into the strips of IDB_TOOLBAR and IDB_TOOLBAR_DISABLED, which must keep the same
    // order.
    int image;
};
// The array index is the tool-bar position passed to SetButtonInfo and SetButtonText.
constexpr ToolButton kToolButtons[] = {
    {L"Resume", ID_FILTER_RESUME, 0},
    {L"Suspend", ID_FILTER_SUSPEND, 1},
    {nullptr, 0, 0},
    {L"Add", ID_FILTER_ADD, 2},
    {L"Remove", ID_FILTER_REMOVE, 3},
    {L"Edit", ID_FILTER_EDIT, 4},
    {nullptr, 0, 0},
    {L"Options", ID_OPTIONS, 5},
    {L"Help", ID_HELP, 6},
};

// The images of a bitmap resource in an image list of 32 x 32 images, magenta masked out.
fw::ImageList LoadImages(UINT bitmapId)
{
    // LR_CREATEDIBSECTION loads the bitmap as a DIB section rather than converting it to the
    // display's format.
    const fw::Bitmap bitmap(
        static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    // With no bitmap the caller gets an empty list, and the tool bar is handed a null image list.
    if (!bitmap)
        return {};
    fw::ImageList images =
        fw::ImageList::Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageRoom, 0);
    // AddMasked returns a negative index on failure; the list is then emptied so that no
    // half-filled list is used. Magenta pixels become transparent.
    if (images && images.AddMasked(bitmap, kImageMask) < 0)
        images.Reset();
    return images;
}
} // namespace

CMainRebar::~CMainRebar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CMainRebar::CreateBands()
{
    // The menu band comes first; when it fails, no tool bar is made.
    if (!CreateMenuBar() || !CreateToolBar())
        return false;
    SetColors(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    return true;
}

bool CMainRebar::CreateMenuBar()
{
    using namespace fw;
    if (!m_menuBar.CreateEx(m_hWnd, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            kBarOrientHorz | kBarToolTips | kBarFlyBy | kBarSizeDynamic, {},
                            kIdTopBar))
        return false;
    m_menuBar.LoadMenu(IDR_MAINFRAME);

    RECT first{};
    // The first item's height becomes the band's child height.
    m_menuBar.GetItemRect(0, first);
    const SIZE size = m_menuBar.CalcDynamicLayout(-1, kLayoutHorz | kLayoutHorzDock);
    // TBSTYLE_TRANSPARENT lets the rebar's background show behind the bar.
    SetWindowLongPtrW(m_menuBar, GWL_STYLE, LONG_PTR(m_menuBar.GetStyle() | TBSTYLE_TRANSPARENT));
    // The last argument, false, keeps this band on the first row; the tool bar passes true to get
    // a row of its own.
    return InsertBand(m_menuBar, size.cx, first.bottom - first.top, kMenuBandWidth, nullptr, -1,
                      false);
}

bool CMainRebar::CreateToolBar()
{
    using namespace fw;
    if (!m_toolBar.CreateEx(m_hWnd, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE, kBarAlignTop, {},
                            kIdTopBar))
        return false;
    SetWindowLongPtrW(m_toolBar, GWL_STYLE,
                      LONG_PTR(m_toolBar.GetStyle() | TBSTYLE_TRANSPARENT | TBSTYLE_FLAT));

    m_images = LoadImages(IDB_TOOLBAR);
    // The lists are set before the buttons so that image indices resolve; the members keep them
    // alive.
    m_toolBar.Send(TB_SETIMAGELIST, 0, LPARAM(m_images.Get()));
    m_disabledImages = LoadImages(IDB_TOOLBAR_DISABLED);
    m_toolBar.Send(TB_SETDISABLEDIMAGELIST, 0, LPARAM(m_disabledImages.Get()));

    const int count = int(std::size(kToolButtons));
    // The loop then fills each position that has text; separators are skipped.
    m_toolBar.SetButtons(nullptr, count);
    for (int index = 0; index < count; ++index)
    {
        const ToolButton& button = kToolButtons[index];
        if (!button.text)
            continue;
        m_toolBar.SetButtonInfo(index, button.command, BTNS_BUTTON, button.image);
        m_toolBar.SetButtonText(index, button.text);
    }
    // MAKELPARAM packs the least width into the low word and the most width into the high word.
    m_toolBar.Send(TB_SETBUTTONWIDTH, 0, MAKELPARAM(kLeastButtonWidth, kMostButtonWidth));
    // Resizes the bar after labels and widths change, so that the measurements below see the final
    // button sizes.
    m_toolBar.Send(TB_AUTOSIZE);

    RECT first{};
    m_toolBar.GetItemRect(0, first);
    const SIZE size = m_toolBar.CalcDynamicLayout(-1, kLayoutHorz | kLayoutHorzDock);
    m_toolBar.SetBarStyle(m_toolBar.GetBarStyle() | kBarToolTips | kBarFlyBy | kBarSizeFixed);
    return InsertBand(m_toolBar, size.cx + 1, first.bottom - first.top, kToolBandWidth, nullptr, -1,
                      true);
}
