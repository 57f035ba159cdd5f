// Property pages: the record for the system, attaching at WM_INITDIALOG and the PSN_ notifications.
#include "PropertyPage.h"

#include "Application.h"
#include "Frame.h"
#include "StandardIds.h"
#include "UnhandledException.h"

namespace fw
{
PropertyPage::PropertyPage(UINT templateId, DWORD flags) : Dialog(templateId), m_dwFlags(flags)
{
}

PROPSHEETPAGEW PropertyPage::GetPropSheetPage() const
{
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DEFAULT | m_dwFlags;
    page.hInstance = GetModuleHandleW(nullptr);
    page.pszTemplate = MAKEINTRESOURCEW(GetTemplateId());
    page.pfnDlgProc = StaticPageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

HWND PropertyPage::GetSheetHwnd() const
{
    return IsAttached() ? ::GetParent(m_hWnd) : nullptr;
}

bool PropertyPage::OnSetActive()
{
    return true;
}

bool PropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool PropertyPage::OnApply()
{
    if (!UpdateData(true))
        return false;
    OnOK();
    return true;
}

void PropertyPage::OnReset()
{
    OnCancel();
}

void PropertyPage::OnHelp()
{
    if (const Application* app = Application::Get(); app && app->GetMainFrame())
        SendMessageW(*app->GetMainFrame(), WM_COMMAND, kIdHelp, 0);
}

bool PropertyPage::OnNotify(NMHDR& header, LRESULT& result)
{
    // Only the sheet's own notifications: the page's controls notify with their own windows.
    if (header.hwndFrom != GetSheetHwnd())
        return Dialog::OnNotify(header, result);
    switch (header.code)
    {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    case PSN_RESET:
        OnReset();
        result = 0;
        return true;
    case PSN_HELP:
        OnHelp();
        result = 0;
        return true;
    }
    return Dialog::OnNotify(header, result);
}

bool PropertyPage::PreTranslateMessage(MSG&)
{
    return false;
}

INT_PTR CALLBACK PropertyPage::StaticPageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    // Messages before WM_INITDIALOG (WM_SETFONT, the first WM_MEASUREITEM of an owner-drawn list)
    // come before the page has its object and take the system's defaults.
    if (message != WM_INITDIALOG)
        return FALSE;
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* page = record ? reinterpret_cast<PropertyPage*>(record->lParam) : nullptr;
    if (!page || page->IsAttached() || !page->SubclassWindow(hwnd))
        return TRUE;
    try
    {
        return page->OnInitDialog() ? TRUE : FALSE;
    }
    catch (...)
    {
        ReportCurrentException();
    }
    return FALSE;
}
} // namespace fw
