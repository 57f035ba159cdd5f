// Building the Options sheet and applying what it accepted.
#include "OptionsSheet.h"

#include "Settings.h"
#include "TallyView.h"

COptionsSheet::COptionsSheet(HWND parent, CAdapterManager* manager)
    : m_sheet(L"Options", parent), m_adapters(manager)
{
    // PSH_NOAPPLYNOW leaves the sheet without an Apply button, so settings change only through OK
    // and ApplyToView. The pages are added in tab order.
    m_sheet.AddSheetFlags(PSH_NOAPPLYNOW | PSH_HASHELP);
    m_sheet.AddPage(m_general);
    m_sheet.AddPage(m_adapters);
    m_sheet.AddPage(m_database);
    m_sheet.AddPage(m_view);
}

void COptionsSheet::ApplyToView(CTallyView* view, int oldUnit)
{
    if (view)
    {
        view->Send(CTallyView::kWmApplyViewOptions);
        if (g_Settings.G_View != oldUnit)
            view->ShowFilterDetails(true);
        view->UpdateAutoSave();
    }
    // Saved even when there is no view.
    SaveSettings();
}

INT_PTR COptionsSheet::Run(HWND parent, CTallyView* view)
{
    COptionsSheet options(parent);
    // Read before the sheet runs because accepted pages overwrite g_Settings; a change from 0 to
    // 1, say, makes ApplyToView refill the view's detail lists.
    const int oldUnit = g_Settings.G_View;
    const INT_PTR result = options.DoModal();
    if (result == IDOK)
        ApplyToView(view, oldUnit);
    return result;
}
