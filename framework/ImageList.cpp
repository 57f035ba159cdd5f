// The image list scope type.
#include "ImageList.h"

#include <utility>

namespace fw
{
ImageList::ImageList(ImageList&& other) noexcept : m_hList(std::exchange(other.m_hList, nullptr))
{
}

ImageList& ImageList::operator=(ImageList&& other) noexcept
{
    if (this != &other)
        Reset(std::exchange(other.m_hList, nullptr));
    return *this;
}

ImageList ImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // A failed ImageList_Create gives an empty scope.
    return ImageList(ImageList_Create(cx, cy, flags, initial, grow));
}

ImageList ImageList::Duplicate(HIMAGELIST list)
{
    // A null source yields an empty scope without calling ImageList_Duplicate.
    return ImageList(list ? ImageList_Duplicate(list) : nullptr);
}

void ImageList::Reset(HIMAGELIST list)
{
    const HIMAGELIST old = std::exchange(m_hList, list);
    // Resetting to the list already held keeps it alive; otherwise the old list is destroyed only
    // after the new one is stored.
    if (old && old != list)
        ImageList_Destroy(old);
}

HIMAGELIST ImageList::Release()
{
    return std::exchange(m_hList, nullptr);
}

bool ImageList::GetImageInfo(int index, IMAGEINFO& info) const
{
    // An empty scope answers false instead of passing a null list to the system.
    return m_hList && ImageList_GetImageInfo(m_hList, index, &info);
}

bool ImageList::DrawEx(int index, HDC hdc, int x, int y, int cx, int cy, COLORREF background,
                       COLORREF foreground, UINT style) const
{
    return m_hList &&
           ImageList_DrawEx(m_hList, index, hdc, x, y, cx, cy, background, foreground, style);
}
} // namespace fw
