// Dialog creation, the modal loop and the OK and Cancel commands.
#include "Dialog.h"

#include "DataExchange.h"
#include "ModalRun.h"
#include "UnhandledException.h"

namespace fw
{
Dialog::~Dialog()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool Dialog::Create(HWND parent)
{
    // The creation hook attaches the object before the dialog's first message; the dialog
    // procedure is only the fallback for a template that names a class of its own.
    return CreateWith(WC_DIALOG, parent,
                      [&]
                      {
                          return CreateDialogParamW(
                              GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplateId), parent,
                              StaticDialogProc, reinterpret_cast<LPARAM>(this));
                      });
}

INT_PTR Dialog::DoModal()
{
    m_bModal = true;
    m_bEndModal = false;
    m_nResult = IDCANCEL;
    const bool ran = RunModal(
        *this, GetModalOwner(m_hParent), [this](HWND owner) { return Create(owner); },
        [this] { return m_bEndModal; });
    m_bModal = false;
    return ran ? m_nResult : -1;
}

void Dialog::EndDialog(INT_PTR result)
{
    m_nResult = result;
    if (m_bModal)
        m_bEndModal = true;
    else if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool Dialog::UpdateData(bool save)
{
    DataExchange dx(m_hWnd, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&)
{
}

void Dialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool Dialog::OnCommand(UINT id, UINT code, HWND)
{
    if (code != BN_CLICKED)
        return false;
    switch (id)
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    }
    return false;
}

bool Dialog::PreTranslateMessage(MSG& msg)
{
    return IsDialogMessageW(m_hWnd, &msg) != FALSE;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog manager reads the answer of WM_INITDIALOG from the window procedure's result.
    if (message == WM_INITDIALOG)
        return OnInitDialog() ? TRUE : FALSE;
    return Window::WindowProc(message, wParam, lParam);
}

INT_PTR CALLBACK Dialog::StaticDialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    if (!dialog || dialog->IsAttached() || !dialog->SubclassWindow(hwnd))
        return TRUE;
    try
    {
        return dialog->OnInitDialog() ? TRUE : FALSE;
    }
    catch (...)
    {
        ReportCurrentException();
    }
    return FALSE;
}
} // namespace fw
