// The theme data one control draws with: opened at its first themed paint, kept until the theme
// changes or the control is destroyed, then closed. The colour picker and the line sample own one.
#pragma once

#include "UxTheme.h"

class CUxThemeHandle
{
public:
    explicit CUxThemeHandle(const wchar_t* classList) : m_classList(classList) {}
    ~CUxThemeHandle() { Close(); }
    CUxThemeHandle(const CUxThemeHandle&) = delete;
    CUxThemeHandle& operator=(const CUxThemeHandle&) = delete;

    // The handle for the window, opened on the first call after construction or Close; null when
    // the theme cannot be opened (asked again next time).
    HTHEME Get(HWND hwnd);
    // Closes the handle held, if any (on WM_THEMECHANGED and on destruction of the window).
    void Close();
    bool IsOpen() const { return m_hTheme != nullptr; }

private:
    const wchar_t* m_classList;
    HTHEME m_hTheme = nullptr;
};
