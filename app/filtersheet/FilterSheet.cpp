// The filter sheet: its pages, and creating and removing the filter of Add.
#include "FilterSheet.h"

#include "DatabaseManager.h"
#include "Filter.h"
#include "FilterFactory.h"
#include "TarnLocker.h"

CFilterSheet::CFilterSheet(CFilter* filter, bool isNew, HWND parent)
    : PropertySheet(L"Filter", parent), m_pFilter(filter), m_bNew(isNew),
      m_pRegistry(&CFilterFactory::Instance())
{
    AddSheetFlags(PSH_NOAPPLYNOW | PSH_HASHELP);
    AddPage(m_pageGeneral);
    AddPage(m_pageIp);
    AddPage(m_pagePort);
}

void CFilterSheet::Begin()
{
    // Registered at once, under the smallest free id, not counting and not saved while it is
    // edited.
    if (m_bNew && !m_pFilter)
        m_pFilter = m_pRegistry->CreateDraftFilter();
    m_pageGeneral.SetFilter(m_pFilter, m_bNew);
    m_pageIp.SetFilter(m_pFilter, m_bNew);
    m_pagePort.SetFilter(m_pFilter, m_bNew);
}

void CFilterSheet::End(INT_PTR result)
{
    if (!m_bNew || !m_pFilter)
        return;
    if (result != IDOK)
    {
        // The database manager first, the registry inside it: the order of every removal.
        CTarnLocker::Guard hold(CDatabaseManager::Instance());
        m_pRegistry->RemoveFilter(m_pFilter);
        m_pFilter = nullptr;
        return;
    }
    // Only the filter this sheet created starts counting here, and from now on it is saved: an
    // edited filter keeps the enabled or suspended state it had, and the caller of Clone
    // accepts its clone after OK.
    CTarnLocker::Guard hold(m_pFilter->GetLock());
    m_pFilter->SetEnabled(true);
    m_pFilter->SetDraft(false);
}

INT_PTR CFilterSheet::DoModal()
{
    Begin();
    INT_PTR result = PropertySheet::DoModal();
    if (result != IDOK)
        result = IDCANCEL;
    End(result);
    return result;
}

bool CFilterSheet::OnInitDialog()
{
    return PropertySheet::OnInitDialog();
}
