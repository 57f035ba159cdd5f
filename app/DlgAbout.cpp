// The About box.
#include "DlgAbout.h"

#include "ShellOpen.h"
#include "resource.h"

// The dialog is built from the IDD_ABOUTBOX template.
CDlgAbout::CDlgAbout() : fw::Dialog(IDD_ABOUTBOX)
{
}

bool CDlgAbout::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    LOGFONTW font{};
    // GetObjectW copies the dialog font's description into font; if it fails, the title keeps the
    // dialog's own font.
    if (GetObjectW(GetFont(), sizeof font, &font))
    {
        font.lfWeight = FW_BOLD;
        // A negative lfHeight is a character height and a positive one a cell height, so the size
        // moves away from zero: -11 becomes -13, 12 becomes 14, and 0 becomes -2.
        font.lfHeight = font.lfHeight < 1 ? font.lfHeight - 2 : font.lfHeight + 2;
        // The font is a member because the title control keeps using it after this method returns.
        m_titleFont = fw::Font(font);
        SendDlgItemMessageW(m_hWnd, IDC_ABOUT_TITLE, WM_SETFONT, WPARAM(m_titleFont.Get()), TRUE);
    }
    return true;
}

bool CDlgAbout::OnCommand(UINT id, UINT code, HWND control)
{
    if (code == STN_CLICKED && (id == IDC_ABOUT_WEBSITE || id == IDC_ABOUT_EMAIL))
    {
        const std::wstring text = fw::Window(control).GetText();
        // The e-mail control's text gets the "mailto:" prefix; the website control's text is
        // opened as it is.
        fw::ShellOpen(id == IDC_ABOUT_EMAIL ? L"mailto:" + text : text);
        return true;
    }
    return fw::Dialog::OnCommand(id, code, control);
}

bool CDlgAbout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_CTLCOLORDLG)
    {
        // A stock brush, so nothing has to free it.
        result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        return true;
    }
    if (message == WM_CTLCOLORSTATIC)
    {
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The white brush is created on the first static control's paint and then reused for every
        // later one.
        if (!m_whiteBrush)
            m_whiteBrush = fw::Brush(RGB(255, 255, 255));
        result = reinterpret_cast<LRESULT>(m_whiteBrush.Get());
        return true;
    }
    return fw::Dialog::OnMessage(message, wParam, lParam, result);
}
