/*
 * Tests how CExtListCtrl keeps a record (CItemParam) for each row. A row has no record until item
 * data or an image is set on one of its cells; the record then becomes the list view's own item
 * data and holds the records of the other cells. The fixture builds an owner-drawn report list
 * with four columns on a TestHost that records the notifications it receives. recordsBefore is
 * read before any row exists, so each test can check that every record made is freed again.
 * NativeData reads the item data past the derived class, and DeletedItemsData keeps only the
 * row-deletion notices.
 */
#include "ExtListCtrl.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr DWORD kListStyle = WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED;
constexpr UINT kListId = 102;

class ListRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(host.IsWindow());
        list = std::make_unique<CExtListCtrl>();
        ASSERT_TRUE(list->Create(kListStyle, {0, 0, 400, 300}, host, kListId));
        list->AddColumn(L"Name", 100);
        list->AddColumn(L"Value", 100);
        list->AddColumn(L"More", 100);
        list->AddColumn(L"Last", 100);
    }

    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i)
            list->AddItem(L"row " + std::to_wstring(i));
    }

    // The item data that the list view itself holds for a row.
    LPARAM NativeData(int row) { return static_cast<fw::ListView&>(*list).GetItemParam(row); }

    // The item data of every row-deletion notification the host received.
    std::vector<LPARAM> DeletedItemsData()
    {
        std::vector<LPARAM> data;
        for (const ReceivedNotify& n : host.notifications)
            if (n.code == LVN_DELETEITEM)
                data.push_back(n.itemData);
        return data;
    }

    TestHost host;
    std::unique_ptr<CExtListCtrl> list;
    // Initialised when the fixture is constructed, before SetUp makes the list, so it counts only
    // records that already existed.
    int recordsBefore = CItemParam::GetLiveCount();
};

TEST_F(ListRows, AddsColumnsAndRowsAtTheEndWithoutRecords)
{
    // Four columns exist from SetUp, so the fifth gets index 4.
    EXPECT_EQ(list->AddColumn(L"Fifth", 50, LVCFMT_RIGHT), 4);
    AddRows(3);
    // Rows 0 to 2 exist, so the row is appended at 3 whatever the second argument is.
    EXPECT_EQ(list->AddItem(L"fourth", 2), 3);
    EXPECT_EQ(list->GetItemText(3, 0), L"fourth");
    // Text alone never makes a record: each row's native data stays 0 and the live count is
    // unchanged.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(NativeData(row), 0) << row;
    EXPECT_EQ(CItemParam::GetLiveCount(), recordsBefore);
}

TEST_F(ListRows, MakesRecordsOnFirstUseAndKeepsTheOwnersDataInThem)
{
    AddRows(2);
    int filter = 0;
    int state = 0;
    // Three cells of row 1 are touched: cell 0 and cell 3 get data, cell 1 gets an image; cell 2
    // stays untouched.
    list->SetItemData(1, 0, &filter);
    list->SetItemImage(1, 1, 1);
    list->SetItemData(1, 3, &state);

    // The row record is the pointer the list view stores as the row's item data.
    auto* record = reinterpret_cast<CItemParam*>(NativeData(1));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(list->GetItemParam(1, 0), record);
    EXPECT_EQ(list->GetItemData(1, 0), &filter);
    EXPECT_EQ(list->GetItemData(1, 3), &state);
    EXPECT_EQ(list->GetItemParam(1, 1)->m_nImage, 1);
    EXPECT_EQ(record->GetSubItem(1), list->GetItemParam(1, 1));
    EXPECT_EQ(record->GetSubItem(2), nullptr);
    EXPECT_EQ(NativeData(0), 0);
    // Three new records: the row record, which also serves cell 0, plus the records for cells 1
    // and 3.
    EXPECT_EQ(CItemParam::GetLiveCount(), recordsBefore + 3);
}

TEST_F(ListRows, GivesNoRecordForARowThatDoesNotExist)
{
    AddRows(1);
    EXPECT_EQ(list->GetItemParam(5, 0), nullptr);
    // The list has only one row, so setting data on row 5 is dropped and makes no record.
    list->SetItemData(5, 0, this);
    EXPECT_EQ(list->GetItemData(5, 0), nullptr);
    EXPECT_EQ(CItemParam::GetLiveCount(), recordsBefore);
}

// The list view hands each deleted row's item data to the owner: never a freed record. Deleting
// all rows at once notifies no row at all (thousands of notices made closing slow), and frees
// the records only after the rows are gone.
TEST_F(ListRows, NoDeletionNotificationCarriesAFreedRecord)
{
    using Owned = std::unique_ptr<CExtListCtrl>;
    // A way of removing the rows, and the number of deletion notices it must send.
    struct Case
    {
        const char* name;
        void (*remove)(Owned& list);
        size_t notices;
    };
    const Case cases[] = {
        {"one row at a time",
         [](Owned& list)
         {
             // Always deletes the last row, so the index passed stays valid as the count shrinks.
             while (list->GetItemCount() > 0)
                 list->DeleteItem(list->GetItemCount() - 1);
         },
         5},
        {"all rows", [](Owned& list) { list->DeleteAllItems(); }, 0},
        {"the window destroyed", [](Owned& list) { list->DestroyWindow(); }, 0},
        {"the object destroyed", [](Owned& list) { list.reset(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<CExtListCtrl>();
        // Uses an id different from the fixture's list on the same host.
        ASSERT_TRUE(owned->Create(kListStyle, {0, 0, 400, 300}, host, kListId + 1));
        owned->AddColumn(L"Name", 100);
        owned->AddColumn(L"Value", 100);
        for (int i = 0; i < 5; ++i)
            owned->AddItem(L"row");
        // Rows 0, 2 and 4 get a row record plus a cell-1 record each, six in all; rows 1 and 3
        // keep no record, and every notice must still carry 0.
        for (const int row : {0, 2, 4})
            owned->SetItemData(row, 1, this);
        // Only the notices sent by the removal below are counted.
        host.notifications.clear();

        c.remove(owned);

        const std::vector<LPARAM> data = DeletedItemsData();
        EXPECT_EQ(data.size(), c.notices);
        for (const LPARAM d : data)
            EXPECT_EQ(d, 0);
        // All six records must be gone in every case, however the rows went.
        EXPECT_EQ(CItemParam::GetLiveCount(), recordsBefore);
    }
}

TEST_F(ListRows, DeletingARowTakesOnlyThatRowsRecord)
{
    AddRows(3);
    int a = 0;
    int c = 0;
    // Four records: one for row 0, two for row 1 (the row and its cell 2) and one for row 2.
    list->SetItemData(0, 0, &a);
    list->SetItemData(1, 2, &a);
    list->SetItemData(2, 0, &c);
    list->DeleteItem(1);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemData(0, 0), &a);
    EXPECT_EQ(list->GetItemData(1, 0), &c);
    // Deleting row 1 frees its two records; row 2 moves up to index 1 and keeps its data.
    EXPECT_EQ(CItemParam::GetLiveCount(), recordsBefore + 2);
}

TEST_F(ListRows, DeletingAllRowsOfAnEmptyListDoesNothing)
{
    host.notifications.clear();
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(DeletedItemsData().empty());
}

TEST_F(ListRows, HoldsItsOwnCopyOfTheImageList)
{
    fw::ImageList images = fw::ImageList::Create(16, 16, ILC_COLOR24, 2, 0);
    // The image list is created empty, so a count of 0 is what the control's own copy must still
    // report once the caller's handle is reset.
    list->SetImageList(images);
    EXPECT_TRUE(list->m_imageList);
    EXPECT_NE(list->m_imageList.Get(), images.Get());
    images.Reset();
    EXPECT_EQ(list->m_imageList.GetImageCount(), 0);
}
} // namespace
