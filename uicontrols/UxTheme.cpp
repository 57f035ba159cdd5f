// Binding the visual-styles library at first use, with a fallback for each call it lacks.
#include "UxTheme.h"

namespace
{
BOOL WINAPI NoThemeActive()
{
    return FALSE;
}
HTHEME WINAPI NoOpenThemeData(HWND, LPCWSTR)
{
    return nullptr;
}
HRESULT WINAPI NoCloseThemeData(HTHEME)
{
    return E_FAIL;
}
HRESULT WINAPI NoDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    return E_FAIL;
}

// The export, or the fallback when the library or the export is missing: never an empty address.
template <typename Function> Function Bind(HMODULE library, const char* name, Function fallback)
{
    if (!library)
        return fallback;
    const FARPROC address = GetProcAddress(library, name);
    return address ? reinterpret_cast<Function>(reinterpret_cast<void*>(address)) : fallback;
}

// All callers run on the user-interface thread, so the first use binds without a lock. The
// library is loaded once and never freed.
UxThemeFunctions& Library()
{
    static UxThemeFunctions functions = []
    {
        const HMODULE library = LoadLibraryW(L"UxTheme.dll");
        return UxThemeFunctions{
            Bind(library, "IsThemeActive", &NoThemeActive),
            Bind(library, "OpenThemeData", &NoOpenThemeData),
            Bind(library, "CloseThemeData", &NoCloseThemeData),
            Bind(library, "DrawThemeBackground", &NoDrawThemeBackground),
        };
    }();
    return functions;
}

UxThemeFunctions& Current()
{
    static UxThemeFunctions current = Library();
    return current;
}
} // namespace

const UxThemeFunctions& BoundUxThemeFunctions()
{
    return Library();
}

UxThemeFunctions SetUxThemeFunctions(const UxThemeFunctions* functions)
{
    const UxThemeFunctions before = Current();
    Current() = functions ? *functions : Library();
    return before;
}

BOOL UxIsThemeActive()
{
    return Current().isThemeActive();
}

HTHEME UxOpenThemeData(HWND hwnd, const wchar_t* classList)
{
    return Current().openThemeData(hwnd, classList);
}

HRESULT UxCloseThemeData(HTHEME theme)
{
    return Current().closeThemeData(theme);
}

HRESULT UxDrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                              const RECT* clip)
{
    return Current().drawThemeBackground(theme, hdc, partId, stateId, rect, clip);
}
