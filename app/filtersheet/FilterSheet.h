// The filter sheet: General, IP Filter and Port Filter pages over one live filter of the
// registry. For a new filter it registers the filter (not counting, and a draft that no save
// writes) before it opens and removes it again when cancelled. The main view's Add, Edit and
// Clone open it.
#pragma once

#include "DlgFilterGeneral.h"
#include "DlgFilterList.h"
#include "DlgFilterPort.h"
#include "PropertySheet.h"

class CFilter;
class CFilterFactory;

class CFilterSheet : public fw::PropertySheet
{
public:
    // filter: the filter to edit (null for a new one); isNew: the sheet creates the filter.
    // parent: the owner (null: the main frame), which stays disabled while the sheet runs.
    CFilterSheet(CFilter* filter, bool isNew, HWND parent = nullptr);

    // Runs the sheet modally: IDOK when accepted, otherwise IDCANCEL. After IDOK GetFilter is
    // the edited filter (the new one for Add); after a cancelled Add it is null.
    INT_PTR DoModal() override;

    CFilter* GetFilter() const { return m_pFilter; }
    bool IsNew() const { return m_bNew; }

    // The two halves of DoModal, for a run without our modal loop (tests drive a modeless sheet
    // between them). Begin registers a new filter and hands the pages their filter; End takes
    // the result: a cancelled new filter is removed, an accepted one starts counting and is
    // saved from then on.
    void Begin();
    void End(INT_PTR result);

    // The registry that new filters go into; the process's own by default.
    void SetRegistry(CFilterFactory& registry) { m_pRegistry = &registry; }

    CDlgFilterGeneral m_pageGeneral;
    CDlgFilterList m_pageIp;
    CDlgFilterPort m_pagePort;

protected:
    bool OnInitDialog() override;

private:
    CFilter* m_pFilter;
    bool m_bNew;
    CFilterFactory* m_pRegistry;
};
