// A tab control with its tabs at the bottom, drawn flat in the system's 3-D colours, that holds
// one page window per tab and shows, enables and lays out only the page of the selected tab. The
// main view keeps its "Captured IP" and "History" lists in one.
#pragma once

#include "Dc.h"
#include "TabCtrl.h"

#include <string>
#include <vector>

class CExtTabCtrl : public fw::TabCtrl
{
public:
    CExtTabCtrl() = default;
    // Destroys the window while the control's own handlers can still run.
    ~CExtTabCtrl() override;

    // Creates the control as a child; it gives itself the flat, bottom, owner-drawn styles.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);

    // Inserts a tab with the title and its page at the index (later pages move up one; an index
    // past the end appends, a negative one throws std::out_of_range). The page, which stays the
    // owner's, is disabled and hidden. The first page inserted becomes the current page without
    // being shown; the current page stays the same page when one is inserted before it.
    void InsertPage(int index, fw::Window* page, const std::wstring& title);
    // Hides and disables the current page, shows and enables the page at the index, selects its
    // tab and lays it out. Throws std::out_of_range for an index outside the pages.
    void ActivatePage(int index);
    // Moves the page of the selected tab over the area above the tabs: a page that is a child of
    // the control in the control's client coordinates, any other page (a sibling) in the
    // parent's coordinates. Nothing moves without a selected tab that has a page window.
    void RecalcLayout();
    int GetCurrentPage() const { return m_nCurrentPage; }

    // The area above the tabs that the current page fills, in the control's client coordinates.
    RECT GetPageArea() const;

    std::vector<fw::Window*> m_pages; // one per tab, in tab order; not owned
    int m_nCurrentPage = -1;

protected:
    void PreSubclassWindow() override;
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnPaint() override;
    bool OnSize(UINT type, int cx, int cy) override;
    bool OnReflectedNotify(NMHDR& header, LRESULT& result) override;

private:
    void ApplyFlatStyle();
    bool OnEraseBkgnd();
    // The page of the selected tab, when that tab has a page with a window; else null.
    fw::Window* SelectedPage() const;
    // Where the current page lies over the control, in client coordinates; false when no page
    // is shown.
    bool GetCurrentPageRect(RECT& rect) const;
    void DrawTab(fw::Dc& dc, int index, bool selected, HPEN highlightPen, HPEN darkShadowPen);
};
