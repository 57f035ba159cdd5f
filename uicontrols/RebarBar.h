// The common controls' rebar as a control bar of its frame: a subclass creates the bands while the
// rebar's window is created (the main frame's CMainRebar puts the menu bar and the tool bar into
// two), the frame lays it out along its top, and when the rebar's height changes (a band wraps
// to a row of its own) the frame lays itself out again.
#pragma once

#include "ControlBar.h"

class CRebarBar : public fw::ControlBar
{
public:
    CRebarBar() = default;
    // Destroys a window still open while the rebar's handlers can still run.
    ~CRebarBar() override;

    // Creates the rebar as a child of the frame with the window and bar styles; the frame's top
    // bar (fw::kIdTopBar) also gets kBarHideInPlace. The rebar sizes its own height and is placed
    // by the frame. False when the window or its bands could not be made.
    bool Create(HWND parentFrame, DWORD style, DWORD barStyle, UINT id);

    // Inserts a band at the index (-1 appends) holding child (null for none) with its least width
    // and height, the band's width (0 or less: the control's choice), a text (null for none), on
    // a row of its own when newRow is set. False when the control refused it.
    bool InsertBand(HWND child, int minWidth, int minHeight, int width, const wchar_t* text,
                    int index, bool newRow);
    // The text and background colours of every band there is.
    void SetColors(COLORREF foreground, COLORREF background);

    // The window's size; stretched, 32767 along the stretch.
    SIZE CalcFixedLayout(bool stretch, bool horz) override;
    // The fixed layout for the mode's stretch and orientation.
    SIZE CalcDynamicLayout(int length, DWORD mode) override;
    // The child windows that are not bars themselves (those update their own buttons) get the
    // update rules of their ids.
    void OnUpdateCmdUI(fw::Frame& target, bool disableIfNoHandler) override;

protected:
    // Makes the bands; false fails the rebar's creation.
    virtual bool CreateBands() = 0;
    // The rebar's height changed (rect: its window rectangle): its frame lays itself out again,
    // or a parent that is no frame is told its client size.
    virtual void OnRebarResized(const RECT& rect);

    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnReflectedNotify(NMHDR& header, LRESULT& result) override;
};
