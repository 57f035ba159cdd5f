// A drawing context that stands in for a target context during one paint: drawing goes into an
// off-screen bitmap over the target's clip box and reaches the target in one copy when the object
// goes out of scope, so that the flat tab control and other painters do not flicker.
#pragma once

#include "Dc.h"
#include "GdiObject.h"

namespace UIToolkit
{
class CMemDC : public fw::Dc
{
public:
    // Draws off-screen over the target's clip box (logical units, same coordinates as on the
    // target), filled first with the target's background colour. A target that is no raster
    // display (a printer, a plotter, a metafile) is drawn into directly; so is any target for
    // which no off-screen bitmap can be made.
    explicit CMemDC(HDC target);
    // Copies the covered area to the target (through the target's clipping) when off-screen.
    ~CMemDC() override;

    // False when drawing goes straight to the target.
    bool IsOffscreen() const { return m_bOffscreen; }
    // The covered area in logical units.
    const RECT& GetBounds() const { return m_rcBounds; }

    // Whether a context is one to draw into directly: its device is not a raster display.
    static bool IsDirectTarget(HDC hdc);

private:
    fw::Bitmap m_offscreenBitmap;
    HGDIOBJ m_pPreviousBitmap = nullptr;
    HDC m_pTargetDC;
    RECT m_rcBounds{};
    bool m_bOffscreen;
};
} // namespace UIToolkit
