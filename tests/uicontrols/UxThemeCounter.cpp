// The counting theme seam of the control tests.
#include "UxThemeCounter.h"

// The counters and flag are static, because the seam functions are plain function pointers that
// carry no object.
int UxThemeCounter::opened = 0;
int UxThemeCounter::closed = 0;
int UxThemeCounter::drawn = 0;
bool UxThemeCounter::classic = false;

namespace
{
BOOL WINAPI CountingIsThemeActive()
{
    // While classic is forced, no theme is reported active whatever the library says.
    return UxThemeCounter::classic ? FALSE : BoundUxThemeFunctions().isThemeActive();
}
HTHEME WINAPI CountingOpen(HWND hwnd, LPCWSTR classList)
{
    const HTHEME theme = BoundUxThemeFunctions().openThemeData(hwnd, classList);
    // Only handles actually opened are counted, while every close is counted, so a test can
    // compare opened with closed.
    if (theme)
        ++UxThemeCounter::opened;
    return theme;
}
HRESULT WINAPI CountingClose(HTHEME theme)
{
    ++UxThemeCounter::closed;
    return BoundUxThemeFunctions().closeThemeData(theme);
}
HRESULT WINAPI CountingDraw(HTHEME theme, HDC hdc, int part, int state, const RECT* rect,
                            const RECT* clip)
{
    ++UxThemeCounter::drawn;
    return BoundUxThemeFunctions().drawThemeBackground(theme, hdc, part, state, rect, clip);
}
} // namespace

UxThemeCounter::UxThemeCounter(bool forceClassic)
{
    // Reset on each construction, so the counts cover one test's lifetime of the counter.
    opened = closed = drawn = 0;
    classic = forceClassic;
    const UxThemeFunctions counting{&CountingIsThemeActive, &CountingOpen, &CountingClose,
                                    &CountingDraw};
    // The previous bindings are kept and put back by the destructor, so counters that overlap must
    // end in the reverse order.
    m_before = SetUxThemeFunctions(&counting);
}

UxThemeCounter::~UxThemeCounter()
{
    SetUxThemeFunctions(&m_before);
}
