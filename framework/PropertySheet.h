// A property sheet over the system's PropertySheet: its pages are our PropertyPage objects, and it
// always runs modeless, so that a modal run goes through our own loop (the PreTranslateMessage
// chain, tool tips) instead of the system's. The program's filter and option sheets derive from
// it.
#pragma once

#include "Window.h"

#include <prsht.h>
// prsht.h names PropertySheetW by this macro; its include guard keeps later inclusions from
// bringing it back, and we call PropertySheetW by its own name.
#undef PropertySheet

#include <string>
#include <vector>

namespace fw
{
class PropertyPage;

class PropertySheet : public Window
{
public:
    // parent: the owner; null resolves to the main frame in DoModal.
    explicit PropertySheet(std::wstring caption, HWND parent = nullptr, UINT startPage = 0);
    // Destroys a window still open while the sheet's own handlers can still run.
    ~PropertySheet() override;

    // Pages are shown in the order they are added; not owned, they must outlive the sheet's window.
    void AddPage(PropertyPage& page);
    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage& GetPage(int index) const { return *m_pages.at(size_t(index)); }

    // PSH_ flags added to the defaults (PSH_NOAPPLYNOW, PSH_HASHELP, ...).
    void AddSheetFlags(DWORD flags) { m_dwFlags |= flags; }
    DWORD GetSheetFlags() const { return m_dwFlags; }

    // Runs the sheet modally: the owner's top-level window (the main frame when none was given)
    // stays disabled until it ends. IDOK when the user accepted it (every created page applied),
    // IDCANCEL otherwise, -1 when it could not be made.
    virtual INT_PTR DoModal();
    // Makes the sheet modeless, owned by parent. OK and Cancel end it: its window is destroyed
    // and GetResult tells how it ended. False when it could not be made.
    bool Create(HWND parent);

    // IDOK or IDCANCEL once the sheet has ended; 0 while it runs or before.
    INT_PTR GetResult() const { return m_nResult; }
    bool HasEnded() const { return m_bEnded; }

    // The current page's index, -1 without a window; makes a page current (its window is made
    // then, when it had none). False when the current page refused to be left.
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    // Presses OK or Cancel as the user would.
    void PressButton(int button) { Send(PSM_PRESSBUTTON, WPARAM(button)); }

protected:
    // The sheet's window exists with its first page: nothing by default.
    virtual bool OnInitDialog() { return true; }

    // After the system's handling of each message: whether OK or Cancel (a button, a key, the
    // close box, PSM_PRESSBUTTON) has closed the sheet.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // PropSheet_IsDialogMessage: Tab, Ctrl+Tab, Enter and Esc for the sheet and all its pages.
    bool PreTranslateMessage(MSG& msg) override;

private:
    static int CALLBACK SheetCallback(HWND hwnd, UINT message, LPARAM lParam);
    // When the system has closed the sheet (it then has no current page): records the result,
    // ends the modal loop or destroys a modeless sheet.
    void CheckEnded();

    std::wstring m_strCaption;
    HWND m_hParent;
    UINT m_nStartPage;
    DWORD m_dwFlags;
    std::vector<PropertyPage*> m_pages;
    bool m_bModal = false;
    bool m_bEnded = false;
    INT_PTR m_nResult = 0;
};
} // namespace fw
