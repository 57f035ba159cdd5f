// The main frame's top area: a rebar with two bands, the menu bar built from the main menu (menu
// 128) and below it the flat tool bar with large images and labels for the filter commands,
// Options and Help. The main frame creates it as its top bar.
#pragma once

#include "FlatToolBar.h"
#include "ImageList.h"
#include "MenuBar.h"
#include "RebarBar.h"

class CMainRebar : public CRebarBar
{
public:
    CMainRebar() = default;
    // Destroys the window while the bands' bars and their images still exist.
    ~CMainRebar() override;

    CFlatToolBar& GetToolBar() { return m_toolBar; }
    CMenuBar& GetMenuBar() { return m_menuBar; }

protected:
    // Makes the menu bar and the tool bar and puts each into a band, the tool bar's on a row of
    // its own; false when either bar or band could not be made.
    bool CreateBands() override;

private:
    bool CreateMenuBar();
    bool CreateToolBar();

    // The tool bar's images: the lists stay while the tool bar shows them.
    fw::ImageList m_images;
    fw::ImageList m_disabledImages;
    CFlatToolBar m_toolBar;
    CMenuBar m_menuBar;
};
