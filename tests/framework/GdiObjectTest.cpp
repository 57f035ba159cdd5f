/*
 * Checks the fw GDI wrappers Pen, Brush, Font and Bitmap. Each one deletes its object when
 * destroyed, builds the object its constructor arguments describe, hands ownership over on move,
 * gives it up on Release and deletes the old object on Reset. Whether an object is still alive is
 * probed through GetObjectType.
 */
#include "GdiObject.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// GetObjectType returns zero for a handle that names no live GDI object, so this turns false once
// a wrapper has deleted it.
bool Exists(HGDIOBJ object)
{
    return GetObjectType(object) != 0;
}

TEST(GdiObject, DeletesItsObjectWhenDestroyed)
{
    // The raw handles are kept outside the inner scope so they can still be probed after their
    // owners are gone.
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    {
        const fw::Pen ownedPen(PS_DOT, 1, RGB(192, 192, 192));
        const fw::Brush ownedBrush(RGB(1, 2, 3));
        LOGFONTW description{};
        description.lfHeight = -12;
        const fw::Font ownedFont(description);
        const fw::Bitmap ownedBitmap(CreateBitmap(4, 4, 1, 1, nullptr));
        pen = ownedPen;
        brush = ownedBrush;
        font = ownedFont;
        bitmap = ownedBitmap;
        for (const HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(bitmap)})
            EXPECT_TRUE(Exists(object));
    }
    // The handles outlive their owners only as numbers, and each must now fail the probe.
    for (const HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(bitmap)})
        EXPECT_FALSE(Exists(object));
}

TEST(GdiObject, MakesThePenItWasAskedFor)
{
    const fw::Pen pen(PS_DOT, 1, RGB(192, 192, 192));
    LOGPEN description{};
    // GetObjectW returns the number of bytes it copied, so a full LOGPEN shows the handle really
    // is a pen.
    ASSERT_EQ(GetObjectW(pen, sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(description.lopnWidth.x, 1);
    EXPECT_EQ(description.lopnColor, RGB(192, 192, 192));
}

TEST(GdiObject, OwnershipMovesAndCanBeGivenUp)
{
    fw::Brush first(RGB(1, 1, 1));
    const HBRUSH raw = first;
    fw::Brush second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), raw);

    fw::Brush third(RGB(2, 2, 2));
    const HBRUSH replaced = third;
    // Move-assigning must delete the brush third held before and take over raw.
    third = std::move(second);
    EXPECT_FALSE(Exists(replaced));
    EXPECT_EQ(third.Get(), raw);
    EXPECT_TRUE(Exists(raw));

    const HBRUSH released = third.Release();
    EXPECT_FALSE(third);
    EXPECT_TRUE(Exists(released));
    // After Release the test owns the brush and must delete it itself.
    DeleteObject(released);
}

TEST(GdiObject, ResetDeletesTheObjectHeldBefore)
{
    fw::Pen pen(PS_SOLID, 1, 0);
    const HPEN old = pen;
    pen.Reset(CreatePen(PS_SOLID, 2, 0));
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(pen));
}
} // namespace
