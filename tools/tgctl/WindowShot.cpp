// Screen capture of one window's rectangle for tgctl.
#include "WindowShot.h"

#include "Dc.h"
#include "GdiObject.h"

bool ShootWindow(HWND window, RgbPicture& picture)
{
    // A minimised window keeps a rectangle that is not where it appears on the screen, so it is
    // refused before any GDI work.
    if (!IsWindowVisible(window) || IsIconic(window))
        return false;
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return false;
    // The virtual screen spans every monitor, and its left and top can be negative when a monitor
    // lies left of or above the primary one.
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT visible{};
    // After a successful intersection, width and height are both positive.
    if (!IntersectRect(&visible, &rect, &screen))
        return false;
    const int width = visible.right - visible.left;
    const int height = visible.bottom - visible.top;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // With a negative height, row 0 is the top row, so pixel i sits at y * width + x in bits.
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is four bytes and rows need no padding, so the loop below can step by i *
    // 4.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const fw::ClientDc screenDc(nullptr);
    fw::Bitmap bitmap(CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    fw::MemoryDc memory(screenDc);
    if (!screenDc || !bitmap || !memory || !bits)
        return false;
    {
        fw::SelectScope select(memory, bitmap);
        if (!BitBlt(memory, 0, 0, width, height, screenDc, visible.left, visible.top, SRCCOPY))
            return false;
    }
    // GDI may still be writing to the DIB section; the flush has to come before its bytes are
    // read.
    GdiFlush();

    picture.width = width;
    picture.height = height;
    picture.pixels.clear();
    picture.pixels.reserve(size_t(width) * size_t(height) * 3);
    const auto* bgrx = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
    {
        const uint8_t* pixel = bgrx + i * 4;
        // The bytes in memory run blue, green, red, unused; for example 10 20 30 xx becomes 30 20
        // 10.
        picture.pixels.insert(picture.pixels.end(), {pixel[2], pixel[1], pixel[0]});
    }
    return true;
}
