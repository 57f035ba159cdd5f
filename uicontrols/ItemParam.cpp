// Row and cell records of the owner-drawn list.
#include "ItemParam.h"

namespace
{
// Counts records constructed but not yet destroyed; GetLiveCount reads it.
int g_liveRecords = 0;
}

// m_subItems starts with one entry, this record itself, so that column i of a row is entry i.
CItemParam::CItemParam()
    : m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBk(GetSysColor(COLOR_WINDOW)), m_subItems{this}
{
    ++g_liveRecords;
}

CItemParam::~CItemParam()
{
    // Starts at 1: entry 0 is this record, and deleting it would run this destructor again.
    for (size_t i = 1; i < m_subItems.size(); ++i)
        delete m_subItems[i];
    --g_liveRecords;
}

void CItemParam::SetSubItem(int index, CItemParam* record)
{
    if (index < 1)
        return;
    const size_t at = size_t(index);
    if (at >= m_subItems.size())
        m_subItems.resize(at + 1, nullptr);
    // Storing the same pointer again keeps it alive; only a different previous record is deleted.
    if (m_subItems[at] != record)
        delete m_subItems[at];
    m_subItems[at] = record;
}

CItemParam* CItemParam::GetSubItem(int index) const
{
    if (index < 0 || size_t(index) >= m_subItems.size())
        return nullptr;
    return m_subItems[size_t(index)];
}

int CItemParam::GetLiveCount()
{
    return g_liveRecords;
}
