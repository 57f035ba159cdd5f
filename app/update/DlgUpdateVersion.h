// The update dialog: the text of the last understood update check (a newer version with its
// changes, or that the running version is the latest) in a read-only text field, with "&Download",
// which opens the maker's download page, and "&Later". The main frame shows it.
#pragma once

#include "Dialog.h"

#include <string>

class CDlgUpdateVersion : public fw::Dialog
{
public:
    explicit CDlgUpdateVersion(std::wstring text, HWND parent = nullptr);

    const std::wstring& GetUpdateText() const { return m_text; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnDownload();
    void OnLater();

    std::wstring m_text;
};
