// Opening and closing a control's theme data.
#include "UxThemeHandle.h"

#include <utility>

HTHEME CUxThemeHandle::Get(HWND hwnd)
{
    if (!m_hTheme)
        m_hTheme = UxOpenThemeData(hwnd, m_classList);
    return m_hTheme;
}

void CUxThemeHandle::Close()
{
    if (const HTHEME theme = std::exchange(m_hTheme, nullptr))
        UxCloseThemeData(theme);
}
