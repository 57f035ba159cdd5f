// An image list owned by its scope and destroyed with it; the owner-drawn list holds the images
// of its cells in one.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace fw
{
class ImageList
{
public:
    ImageList() = default;
    // Takes ownership.
    explicit ImageList(HIMAGELIST list) : m_hList(list) {}
    ~ImageList() { Reset(); }

    ImageList(ImageList&& other) noexcept;
    ImageList& operator=(ImageList&& other) noexcept;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    static ImageList Create(int cx, int cy, UINT flags, int initial, int grow);
    // An independent copy of another list (null gives an empty scope).
    static ImageList Duplicate(HIMAGELIST list);

    void Reset(HIMAGELIST list = nullptr);
    HIMAGELIST Release();
    HIMAGELIST Get() const { return m_hList; }
    operator HIMAGELIST() const { return m_hList; }
    explicit operator bool() const { return m_hList != nullptr; }

    int GetImageCount() const { return m_hList ? ImageList_GetImageCount(m_hList) : 0; }
    bool GetImageInfo(int index, IMAGEINFO& info) const;
    int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hList, image, mask); }
    int AddMasked(HBITMAP image, COLORREF mask)
    {
        return ImageList_AddMasked(m_hList, image, mask);
    }
    bool DrawEx(int index, HDC hdc, int x, int y, int cx, int cy, COLORREF background,
                COLORREF foreground, UINT style) const;

private:
    HIMAGELIST m_hList = nullptr;
};
} // namespace fw
