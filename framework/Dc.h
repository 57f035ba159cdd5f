// Device contexts: a view that never deletes or releases the handle it was given (the DC of a
// draw-item record, say), and the scope types that own one: paint, client, window and memory
// DCs. Used by every window that draws.
#pragma once

#include <windows.h>

#include <string_view>

namespace fw
{
class Dc
{
public:
    explicit Dc(HDC hdc = nullptr) : m_hDC(hdc) {}
    virtual ~Dc() = default;
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    HDC Get() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    explicit operator bool() const { return m_hDC != nullptr; }

    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

    // Fills with a colour and leaves it as the background colour, so that opaque text drawn
    // afterwards matches the fill.
    void FillSolidRect(const RECT& rect, COLORREF color);
    // The extent of a text in the selected font.
    SIZE GetTextExtent(std::wstring_view text) const;
    int DrawText(std::wstring_view text, RECT& rect, UINT format);
    bool MoveTo(int x, int y) { return MoveToEx(m_hDC, x, y, nullptr) != FALSE; }
    bool LineTo(int x, int y) { return ::LineTo(m_hDC, x, y) != FALSE; }
    bool DrawFocusRect(const RECT& rect) { return ::DrawFocusRect(m_hDC, &rect) != FALSE; }
    RECT GetClipBox() const;
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

protected:
    HDC m_hDC;
};

// The DC of a WM_PAINT: BeginPaint on construction, EndPaint (validating the area) at the end.
class PaintDc : public Dc
{
public:
    explicit PaintDc(HWND hwnd);
    ~PaintDc() override;
    const PAINTSTRUCT& GetPaintStruct() const { return m_paint; }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_paint{};
};

// GetDC of a window's client area, released with the window it came from.
class ClientDc : public Dc
{
public:
    explicit ClientDc(HWND hwnd);
    ClientDc(ClientDc&& other) noexcept;
    ~ClientDc() override;
    HWND GetWindow() const { return m_hWnd; }

protected:
    ClientDc(HWND hwnd, HDC hdc) : Dc(hdc), m_hWnd(hwnd) {}

private:
    HWND m_hWnd;
};

// GetWindowDC: the whole window, frame included.
class WindowDc : public ClientDc
{
public:
    explicit WindowDc(HWND hwnd);
};

// A memory DC compatible with another (or with the screen), deleted at the end.
class MemoryDc : public Dc
{
public:
    explicit MemoryDc(HDC compatible = nullptr);
    MemoryDc(MemoryDc&& other) noexcept;
    ~MemoryDc() override;
};

// Selects an object into a DC and selects the one it replaced back at the end.
class SelectScope
{
public:
    SelectScope(HDC hdc, HGDIOBJ object);
    ~SelectScope();
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

// SaveDC on construction, RestoreDC at the end: colours, modes and selected objects come back.
class SaveDcScope
{
public:
    explicit SaveDcScope(HDC hdc) : m_hDC(hdc), m_nSaved(SaveDC(hdc)) {}
    ~SaveDcScope();
    SaveDcScope(const SaveDcScope&) = delete;
    SaveDcScope& operator=(const SaveDcScope&) = delete;

private:
    HDC m_hDC;
    int m_nSaved;
};
} // namespace fw
