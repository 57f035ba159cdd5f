// The main view's commands that open the filter sheet: Add, Edit (also the double click) and
// Clone, with the saving of what the user accepted.
#include "TallyView.h"

#include "FilterFactory.h"
#include "FilterSheet.h"
#include "Frame.h"

namespace
{
// The program's sheet, run with its own modal loop.
INT_PTR RunFilterSheet(HWND owner, CFilter* filter, bool isNew, CFilter*& created)
{
    CFilterSheet sheet(filter, isNew, owner);
    const INT_PTR result = sheet.DoModal();
    if (result == IDOK && isNew)
        created = sheet.GetFilter();
    return result;
}

CTallyView::FilterSheetRunner g_sheetRunner = RunFilterSheet;

// Writes a filter's row and rules with no save of the saver thread between them (the registry's
// store is the database manager), and without holding the filter's lock over the file.
void SaveWithRules(CFilter& filter)
{
    CFilterFactory::Instance().SaveFilter(filter);
}
} // namespace

CTallyView::FilterSheetRunner CTallyView::SetFilterSheetRunner(FilterSheetRunner runner)
{
    const FilterSheetRunner previous = g_sheetRunner;
    g_sheetRunner = runner;
    return previous;
}

bool CTallyView::HasFilterSheet()
{
    return g_sheetRunner != nullptr;
}

void CTallyView::OnFilterAdd()
{
    if (!g_sheetRunner)
        return;
    fw::Frame* frame = GetParentFrame();
    CFilter* created = nullptr;
    if (g_sheetRunner(frame ? static_cast<HWND>(*frame) : GetOwnerOrParent(), nullptr, true,
                      created) != IDOK ||
        !created)
        return;
    AddFilterItem(created);
    SaveWithRules(*created);
}

void CTallyView::OnFilterEdit()
{
    auto* filter = static_cast<CFilter*>(GetSelectedFilter());
    if (!filter || !g_sheetRunner)
        return;
    const int row = static_cast<int>(m_filterList.Send(LVM_GETSELECTIONMARK));
    bool enabled;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        enabled = filter->IsEnabled();
    }
    fw::Frame* frame = GetParentFrame();
    CFilter* created = nullptr;
    const INT_PTR result = g_sheetRunner(frame ? static_cast<HWND>(*frame) : GetOwnerOrParent(),
                                         filter, false, created);
    // A filter the user suspended stays suspended, whichever button closed the sheet.
    {
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetEnabled(enabled);
    }
    RewriteFilterItem(row);
    // The stored mark stays as the saves left it: a filter whose first insert failed is
    // inserted now rather than updated in a row that does not exist.
    if (result == IDOK)
        SaveWithRules(*filter);
}

void CTallyView::OnFilterClone()
{
    auto* source = static_cast<CFilter*>(GetSelectedFilter());
    if (!source || !g_sheetRunner)
        return;
    // Registered, disabled and a draft: it counts nothing, and no save writes it, until the user
    // accepts it.
    CFilter* clone = source->Clone();
    if (!clone)
        return;
    fw::Frame* frame = GetParentFrame();
    CFilter* created = nullptr;
    if (g_sheetRunner(frame ? static_cast<HWND>(*frame) : GetOwnerOrParent(), clone, false,
                      created) != IDOK)
    {
        CFilterFactory::Instance().RemoveFilter(clone, &m_pendingHosts);
        return;
    }
    {
        CTarnLocker::Guard hold(clone->GetLock());
        clone->SetEnabled(true);
        clone->SetDraft(false);
    }
    AddFilterItem(clone);
    SaveWithRules(*clone);
}
