/*
 * Checks that fw::ImageList::Duplicate gives a list that lives on after its original is reset, and
 * that moving a list hands over its handle.
 */
#include "ImageList.h"

#include <gtest/gtest.h>

#include <utility>

TEST(ImageList, ADuplicateLivesOnWithoutItsOriginal)
{
    fw::ImageList original = fw::ImageList::Create(16, 16, ILC_COLOR24, 2, 0);
    ASSERT_TRUE(original);
    // One bitmap 32 pixels wide, added to a 16-by-16 list, is split into two images, which gives
    // the count of 2.
    HBITMAP image = CreateBitmap(32, 16, 1, 32, nullptr);
    original.Add(image, nullptr);
    DeleteObject(image);
    ASSERT_EQ(original.GetImageCount(), 2);

    fw::ImageList copy = fw::ImageList::Duplicate(original);
    original.Reset();
    EXPECT_FALSE(original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.GetImageCount(), 2);
    IMAGEINFO info{};
    ASSERT_TRUE(copy.GetImageInfo(1, info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    // Index 2 is past the last of the two images, so the lookup fails.
    EXPECT_FALSE(copy.GetImageInfo(2, info));
}

TEST(ImageList, OwnershipMoves)
{
    fw::ImageList first = fw::ImageList::Create(8, 8, ILC_COLOR24, 1, 0);
    const HIMAGELIST raw = first;
    fw::ImageList second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), raw);
    EXPECT_EQ(second.GetImageCount(), 0);
    // Duplicating a null list gives an empty wrapper.
    EXPECT_EQ(fw::ImageList::Duplicate(nullptr).Get(), nullptr);
}
