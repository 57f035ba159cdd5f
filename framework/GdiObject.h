// GDI objects (pens, brushes, fonts, bitmaps) owned by their scope and deleted with it; the
// controls keep their pens and fonts in these.
#pragma once

#include <windows.h>

#include <utility>

namespace fw
{
template <typename Handle> class GdiObject
{
public:
    GdiObject() = default;
    // Takes ownership.
    explicit GdiObject(Handle handle) : m_handle(handle) {}
    ~GdiObject() { Reset(); }

    GdiObject(GdiObject&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    // Deletes the object held, then takes the new one.
    void Reset(Handle handle = nullptr)
    {
        const Handle old = std::exchange(m_handle, handle);
        if (old && old != handle)
            DeleteObject(old);
    }
    // Gives up ownership.
    Handle Release() { return std::exchange(m_handle, nullptr); }

    Handle Get() const { return m_handle; }
    operator Handle() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    Handle m_handle = nullptr;
};

class Pen : public GdiObject<HPEN>
{
public:
    using GdiObject::GdiObject;
    Pen(int style, int width, COLORREF color) : GdiObject(CreatePen(style, width, color)) {}
};

class Brush : public GdiObject<HBRUSH>
{
public:
    using GdiObject::GdiObject;
    explicit Brush(COLORREF color) : GdiObject(CreateSolidBrush(color)) {}
};

class Font : public GdiObject<HFONT>
{
public:
    using GdiObject::GdiObject;
    explicit Font(const LOGFONTW& font) : GdiObject(CreateFontIndirectW(&font)) {}
};

using Bitmap = GdiObject<HBITMAP>;
} // namespace fw
