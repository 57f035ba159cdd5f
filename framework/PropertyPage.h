// One page of a property sheet, made from a dialog template whose caption becomes the tab's text.
// The sheet asks it to accept leaving (the data exchange), to apply on OK and to cancel. The
// program's filter and option pages derive from it.
#pragma once

#include "Dialog.h"

#include <prsht.h>

namespace fw
{
class PropertySheet;

class PropertyPage : public Dialog
{
public:
    // flags: PSP_ flags added to the template's own (PSP_HASHELP, say).
    explicit PropertyPage(UINT templateId, DWORD flags = 0);

    // The record the sheet hands the system for this page.
    PROPSHEETPAGEW GetPropSheetPage() const;

    // The sheet the page's window belongs to, or null before its window exists.
    HWND GetSheetHwnd() const;
    // Whether the sheet has made the page's window (a page the user never opened has none).
    bool IsCreated() const { return IsAttached(); }

protected:
    // PSN_SETACTIVE: true lets the page become the current one.
    virtual bool OnSetActive();
    // PSN_KILLACTIVE: reads the fields (UpdateData); false keeps the page current.
    virtual bool OnKillActive();
    // PSN_APPLY, on OK, for every page whose window exists, in page order: reads the fields and
    // calls OnOK. False keeps the sheet open (PSNRET_INVALID_NOCHANGEPAGE).
    virtual bool OnApply();
    // PSN_RESET, when the sheet is cancelled: calls OnCancel.
    virtual void OnReset();
    // PSN_HELP: the help command, sent to the application's main frame.
    virtual void OnHelp();

    // The accepting step of the page: writes its fields to what it edits. Nothing by default.
    void OnOK() override {}
    // Nothing by default: a page never ends the sheet itself.
    void OnCancel() override {}

    bool OnNotify(NMHDR& header, LRESULT& result) override;
    // The sheet runs the keyboard interface for all its pages.
    bool PreTranslateMessage(MSG& msg) override;

private:
    static INT_PTR CALLBACK StaticPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    DWORD m_dwFlags;
};
} // namespace fw
