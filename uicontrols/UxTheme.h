// The visual-styles calls the colour picker and the line sample draw with, bound to "UxTheme.dll"
// on first use so that the program runs where the library is missing (the controls then draw
// their classic look). Tests replace the bound functions to count or to force a look.
#pragma once

#include <windows.h>

#include <uxtheme.h>

// Nonzero while visual styles are active; 0 without the library.
BOOL UxIsThemeActive();
// A theme data handle for the window and class list, or null (also without the library). Every
// handle opened is closed with UxCloseThemeData.
HTHEME UxOpenThemeData(HWND hwnd, const wchar_t* classList);
// S_OK when closed; E_FAIL without the library.
HRESULT UxCloseThemeData(HTHEME theme);
// Draws a part of a theme; E_FAIL without the library.
HRESULT UxDrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                              const RECT* clip);

// The four calls as a table, for tests: each entry is what the bindings call.
struct UxThemeFunctions
{
    BOOL(WINAPI* isThemeActive)();
    HTHEME(WINAPI* openThemeData)(HWND, LPCWSTR);
    HRESULT(WINAPI* closeThemeData)(HTHEME);
    HRESULT(WINAPI* drawThemeBackground)(HTHEME, HDC, int, int, const RECT*, const RECT*);
};

// The functions the library offers (each missing export replaced by its fallback), bound now if
// they were not yet.
const UxThemeFunctions& BoundUxThemeFunctions();
// Makes the bindings call these instead (null: the library's again); returns the ones before.
UxThemeFunctions SetUxThemeFunctions(const UxThemeFunctions* functions);
