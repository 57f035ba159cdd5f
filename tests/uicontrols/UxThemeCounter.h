// A test seam over the theme bindings: counts the theme data handles opened and closed and the
// parts drawn, and can force the classic look, for the colour picker and line sample tests.
#pragma once

#include "UxTheme.h"

// While it lives, the bindings go through it; it forwards to the library unless the classic look
// is forced.
class UxThemeCounter
{
public:
    explicit UxThemeCounter(bool forceClassic);
    ~UxThemeCounter();
    UxThemeCounter(const UxThemeCounter&) = delete;
    UxThemeCounter& operator=(const UxThemeCounter&) = delete;

    static int opened;
    static int closed;
    static int drawn;
    static bool classic;

private:
    UxThemeFunctions m_before;
};
