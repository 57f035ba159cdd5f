// The base of the bars that a frame lays out along its edges (the rebar, the tool bars, the menu
// bar): the bar style, borders and the inside rectangle, the fixed and dynamic layout that the
// frame asks for, bar-style changes and the idle-time update of the bar's commands. A bar joins
// the frame above it when its window is created and leaves it when the window goes.
#pragma once

#include "Window.h"

namespace fw
{
class Frame;

// Bar styles (the classic CBRS_* values), kept apart from the window style.
constexpr DWORD kBarFloating = 0x0001;     // floats in a window of its own
constexpr DWORD kBarSizeFixed = 0x0002;    // its buttons never wrap
constexpr DWORD kBarSizeDynamic = 0x0004;  // wraps its buttons to the length it is given
constexpr DWORD kBarHideInPlace = 0x0008;  // the frame's standard top bar
constexpr DWORD kBarToolTips = 0x0010;     // buttons show the tool tip of their command
constexpr DWORD kBarFlyBy = 0x0020;        // pointing at a button shows its prompt
constexpr DWORD kBarBorder3d = 0x0080;     // the border edges are etched, 2 pixels wide
constexpr DWORD kBarBorderLeft = 0x0100;   // an edge on the left
constexpr DWORD kBarBorderTop = 0x0200;    // an edge at the top
constexpr DWORD kBarBorderRight = 0x0400;  // an edge on the right
constexpr DWORD kBarBorderBottom = 0x0800; // an edge at the bottom
constexpr DWORD kBarBorderAny = 0x0F00;
constexpr DWORD kBarAlignLeft = 0x1000; // docked at the frame's left side
constexpr DWORD kBarAlignTop = 0x2000;
constexpr DWORD kBarAlignRight = 0x4000;
constexpr DWORD kBarAlignBottom = 0x8000;
constexpr DWORD kBarAlignAny = 0xF000;
constexpr DWORD kBarOrientHorz = kBarAlignTop | kBarAlignBottom;
constexpr DWORD kBarOrientVert = kBarAlignLeft | kBarAlignRight;

// Layout modes of CalcDynamicLayout (the classic LM_* values).
constexpr DWORD kLayoutStretch = 0x01;  // fill the frame's side
constexpr DWORD kLayoutHorz = 0x02;     // lay out horizontally
constexpr DWORD kLayoutMruWidth = 0x04; // at the most recently used width
constexpr DWORD kLayoutHorzDock = 0x08; // docked along a horizontal side
constexpr DWORD kLayoutVertDock = 0x10; // docked along a vertical side
constexpr DWORD kLayoutLengthY = 0x20;  // the length given is a height
constexpr DWORD kLayoutCommit = 0x40;   // apply the layout, not only measure it

class ControlBar : public Window
{
public:
    ControlBar() = default;
    // Leaves the frame; destroys a window still open while the bar's handlers can still run.
    ~ControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    // Takes the new bar style; OnBarStyleChange runs when it differs from the old one.
    void SetBarStyle(DWORD style);
    bool IsFloating() const { return (m_dwStyle & kBarFloating) != 0; }
    // Along a horizontal side, or floating (floating bars lie horizontally).
    bool IsHorz() const { return (m_dwStyle & kBarOrientHorz) != 0 || IsFloating(); }

    void SetBorders(int left, int top, int right, int bottom);
    void SetBorders(const RECT& borders)
    {
        SetBorders(borders.left, borders.top, borders.right, borders.bottom);
    }
    // Left, top, right and bottom borders as set.
    RECT GetBorders() const;
    // Shrinks a rectangle to the bar's inside: by the edges that the border styles ask for and by
    // the borders, which a vertical bar turns by a quarter (its top border lies on the left).
    virtual void CalcInsideRect(RECT& rect, bool horz) const;

    // The size the bar wants, stretched along a side or not: the base wants nothing but the
    // stretch (32767 along it).
    virtual SIZE CalcFixedLayout(bool stretch, bool horz);
    // The size for a length (-1: none) and layout mode; the base gives the fixed layout for the
    // mode's stretch and orientation.
    virtual SIZE CalcDynamicLayout(int length, DWORD mode);

    // The idle-time update of the bar's command items against the target's update rules; an item
    // without a rule is disabled when disableIfNoHandler is set. The base has no items.
    virtual void OnUpdateCmdUI(Frame& target, bool disableIfNoHandler);

    // The frame the bar belongs to: its owner when that is a frame, else the nearest frame above
    // it; null when there is none.
    Frame* GetParentFrame() const;
    // Where the bar's commands go: the owner set, else the parent window.
    virtual void SetOwner(HWND owner) { m_hOwner = owner; }
    HWND GetOwner() const { return m_hOwner ? m_hOwner : GetParent(); }

    // The width a floating, dynamically sized bar had last.
    int m_nMRUWidth = 32767;

protected:
    virtual void OnBarStyleChange(DWORD oldStyle, DWORD newStyle);
    // Joins the frame above, which then lays the bar out (when it is the frame's child) and
    // updates its commands when idle.
    bool OnCreate(const CREATESTRUCTW& create) override;
    // Leaves the frame at WM_NCDESTROY.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Paints the area between the window and its client area (the borders) in the button face
    // colour with the edges of the border styles.
    void PaintBorders();

    DWORD m_dwStyle = 0;
    int m_cxLeftBorder = 0;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 0;
    int m_cyBottomBorder = 0;

private:
    friend class Frame;
    void LeaveFrame();

    Frame* m_pJoinedFrame = nullptr;
    HWND m_hOwner = nullptr;
};
} // namespace fw
