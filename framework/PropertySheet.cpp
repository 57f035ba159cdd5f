// The property sheet: building the system's sheet from our pages, the modal loop and the end.
#include "PropertySheet.h"

#include "ModalRun.h"
#include "PropertyPage.h"
#include "UnhandledException.h"

#include <utility>

namespace fw
{
PropertySheet::PropertySheet(std::wstring caption, HWND parent, UINT startPage)
    : m_strCaption(std::move(caption)), m_hParent(parent), m_nStartPage(startPage),
      m_dwFlags(PSH_DEFAULT)
{
}

PropertySheet::~PropertySheet()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

void PropertySheet::AddPage(PropertyPage& page)
{
    m_pages.push_back(&page);
}

bool PropertySheet::Create(HWND parent)
{
    if (m_pages.empty())
        return false;
    std::vector<PROPSHEETPAGEW> records;
    records.reserve(m_pages.size());
    for (const PropertyPage* page : m_pages)
        records.push_back(page->GetPropSheetPage());

    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = m_dwFlags | PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK;
    header.hwndParent = parent;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = m_strCaption.c_str();
    header.nPages = UINT(records.size());
    header.nStartPage = m_nStartPage < records.size() ? m_nStartPage : 0;
    header.ppsp = records.data();
    header.pfnCallback = SheetCallback;

    m_bEnded = false;
    m_nResult = 0;
    // The sheet is a dialog made by the system: the creation hook attaches it before its first
    // message, its pages attach themselves as they are made.
    return CreateWith(WC_DIALOG, parent,
                      [&] { return reinterpret_cast<HWND>(PropertySheetW(&header)); });
}

INT_PTR PropertySheet::DoModal()
{
    m_bModal = true;
    const bool ran = RunModal(
        *this, GetModalOwner(m_hParent), [this](HWND owner) { return Create(owner); },
        [this] { return m_bEnded; });
    m_bModal = false;
    if (!ran)
        return -1;
    if (!m_bEnded)
        m_nResult = IDCANCEL;
    m_bEnded = true;
    return m_nResult;
}

int PropertySheet::GetActiveIndex() const
{
    if (!IsAttached())
        return -1;
    return int(Send(PSM_HWNDTOINDEX, WPARAM(Send(PSM_GETCURRENTPAGEHWND))));
}

bool PropertySheet::SetActivePage(int index)
{
    return IsAttached() && Send(PSM_SETCURSEL, WPARAM(index)) != FALSE;
}

LRESULT PropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Window::WindowProc(message, wParam, lParam);
    if (message == WM_COMMAND || message == WM_SYSCOMMAND || message == PSM_PRESSBUTTON)
        CheckEnded();
    return result;
}

void PropertySheet::CheckEnded()
{
    // A modeless sheet that OK (every page applied) or Cancel has closed keeps its window but
    // has no current page; its result is positive after OK.
    if (m_bEnded || !IsAttached() || Send(PSM_GETCURRENTPAGEHWND) != 0)
        return;
    m_bEnded = true;
    m_nResult = Send(PSM_GETRESULT) > 0 ? IDOK : IDCANCEL;
    if (!m_bModal)
        ::DestroyWindow(m_hWnd);
}

bool PropertySheet::PreTranslateMessage(MSG& msg)
{
    return Send(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != FALSE;
}

int CALLBACK PropertySheet::SheetCallback(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == PSCB_PRECREATE && lParam)
    {
        // Made hidden: DoModal shows it, and a modeless sheet (in tests) is shown by its maker,
        // without being activated if it likes.
        auto* header = reinterpret_cast<DLGTEMPLATE*>(lParam);
        auto* extended = reinterpret_cast<DWORD*>(lParam);
        if (HIWORD(extended[0]) ==
            0xFFFF) // DLGTEMPLATEEX: signature, version, help id, ex style, style
            extended[3] &= ~DWORD(WS_VISIBLE);
        else
            header->style &= ~DWORD(WS_VISIBLE);
        return 0;
    }
    if (message != PSCB_INITIALIZED)
        return 0;
    try
    {
        if (auto* sheet = dynamic_cast<PropertySheet*>(Window::FromHandle(hwnd)))
            sheet->OnInitDialog();
    }
    catch (...)
    {
        ReportCurrentException();
    }
    return 0;
}
} // namespace fw
