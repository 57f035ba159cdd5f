// The About box: the program's icon, its name and version in bold, the maker's web site and
// support address as links, on a white background. The application's About command shows it.
#pragma once

#include "Dialog.h"
#include "GdiObject.h"
#include "HyperlinkStatic.h"

class CDlgAbout : public fw::Dialog
{
public:
    CDlgAbout();
    // Destroys a box still open (a modeless one) before its links let go of their windows.
    ~CDlgAbout() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    fw::Font m_titleFont;
    CHyperlinkStatic m_website;
    CHyperlinkStatic m_email;
    fw::Brush m_whiteBrush; // made on first use, kept while the box lives
};
