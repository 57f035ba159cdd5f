// The About box.
#include "DlgAbout.h"

#include "ShellOpen.h"
#include "resource.h"

CDlgAbout::CDlgAbout() : fw::Dialog(IDD_ABOUTBOX)
{
}

CDlgAbout::~CDlgAbout()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CDlgAbout::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // Binds the two link objects to the dialog's controls; OnCommand opens the text they show.
    m_website.SubclassDlgItem(IDC_ABOUT_WEBSITE, m_hWnd);
    m_email.SubclassDlgItem(IDC_ABOUT_EMAIL, m_hWnd);
    LOGFONTW font{};
    if (GetObjectW(GetFont(), sizeof font, &font))
    {
        font.lfWeight = FW_BOLD;
        // Moves the height two units further from zero in either sign convention: -11 becomes -13,
        // 16 becomes 18, 0 becomes -2.
        font.lfHeight = font.lfHeight < 1 ? font.lfHeight - 2 : font.lfHeight + 2;
        // Kept in a member because WM_SETFONT does not hand the font to the control, which uses it
        // while the box lives.
        m_titleFont = fw::Font(font);
        SendDlgItemMessageW(m_hWnd, IDC_ABOUT_TITLE, WM_SETFONT, WPARAM(m_titleFont.Get()), TRUE);
    }
    return true;
}

bool CDlgAbout::OnCommand(UINT id, UINT code, HWND control)
{
    // The links report their clicks; the box opens what they show.
    if (code == STN_CLICKED && id == IDC_ABOUT_WEBSITE)
    {
        fw::ShellOpen(m_website.GetText());
        return true;
    }
    if (code == STN_CLICKED && id == IDC_ABOUT_EMAIL)
    {
        // The mailto: prefix makes the shell open a new message to the shown address.
        fw::ShellOpen(L"mailto:" + m_email.GetText());
        return true;
    }
    return fw::Dialog::OnCommand(id, code, control);
}

bool CDlgAbout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_CTLCOLORDLG)
    {
        // A stock brush, which is never deleted.
        result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        return true;
    }
    if (message == WM_CTLCOLORSTATIC)
    {
        // Keeps the statics' text from painting its own background box over the white.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // Made once and returned on every message, so repeated repaints create no new brushes.
        if (!m_whiteBrush)
            m_whiteBrush = fw::Brush(RGB(255, 255, 255));
        result = reinterpret_cast<LRESULT>(m_whiteBrush.Get());
        return true;
    }
    return fw::Dialog::OnMessage(message, wParam, lParam, result);
}
