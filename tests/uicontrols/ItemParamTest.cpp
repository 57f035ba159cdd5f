/*
 * Tests CItemParam on its own. Entry 0 of m_subItems is always the record itself, and cell records
 * sit at their own indexes with empty gaps. A record deletes its cell records with itself, and the
 * count from GetLiveCount shows that each one is freed.
 */
#include "ItemParam.h"

#include <gtest/gtest.h>

TEST(ItemParam, StartsAsItsOwnFirstEntryWithTheWindowColours)
{
    const CItemParam record;
    ASSERT_EQ(record.m_subItems.size(), 1u);
    EXPECT_EQ(record.m_subItems[0], &record);
    EXPECT_EQ(record.m_crText, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(record.m_crBk, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(record.m_nImage, -1);
    EXPECT_EQ(record.GetSubItem(1), nullptr);
}

TEST(ItemParam, KeepsCellRecordsAtTheirOwnIndexesWhateverTheOrderTheyCameIn)
{
    CItemParam row;
    auto* third = new CItemParam;
    auto* first = new CItemParam;
    row.SetSubItem(3, third);
    row.SetSubItem(1, first);
    // Setting index 3 grows the list to four entries, and index 1 then fills a gap.
    ASSERT_EQ(row.m_subItems.size(), 4u);
    EXPECT_EQ(row.GetSubItem(0), &row);
    EXPECT_EQ(row.GetSubItem(1), first);
    EXPECT_EQ(row.GetSubItem(2), nullptr);
    EXPECT_EQ(row.GetSubItem(3), third);
    EXPECT_EQ(row.GetSubItem(4), nullptr);
}

TEST(ItemParam, DeletesItsCellRecordsWithItselfAndAReplacedOneAtOnce)
{
    const int before = CItemParam::GetLiveCount();
    {
        CItemParam row;
        row.SetSubItem(2, new CItemParam);
        row.SetSubItem(2, new CItemParam);
        row.SetSubItem(5, new CItemParam);
        // Three live records: the row itself, the second record at index 2 and the one at 5; the
        // first record at index 2 was deleted when it was replaced.
        EXPECT_EQ(CItemParam::GetLiveCount(), before + 3);
        // Entry 0 stays the record itself.
        row.SetSubItem(0, nullptr);
        EXPECT_EQ(row.GetSubItem(0), &row);
    }
    EXPECT_EQ(CItemParam::GetLiveCount(), before);
}
