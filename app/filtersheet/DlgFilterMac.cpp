// The MAC look-up box: one text field.
#include "DlgFilterMac.h"

#include "DataExchange.h"
#include "resource.h"

CDlgFilterMac::CDlgFilterMac(HWND parent) : Dialog(IDD_FILTER_MAC, parent)
{
}

void CDlgFilterMac::DoDataExchange(fw::DataExchange& dx)
{
    dx.Text(IDC_FILTER_MAC_HOST, m_strHost);
}
