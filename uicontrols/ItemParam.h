// The display parameters of one row or one cell of the owner-drawn list (colours, font, image,
// icon) and the owner's data pointer; a row's record also holds its cells' records.
#pragma once

#include <windows.h>

#include <vector>

namespace fw
{
class Font;
}

class CItemParam
{
public:
    CItemParam();
    // Deletes the cell records this record holds (entries 1 and up).
    ~CItemParam();
    CItemParam(const CItemParam&) = delete;
    CItemParam& operator=(const CItemParam&) = delete;

    // Stores a cell record at an index of at least 1, growing the array with null entries; a
    // record stored there before is deleted. Entry 0 is the record itself and cannot be replaced.
    void SetSubItem(int index, CItemParam* record);
    // The record at an index, or null when the array is shorter or the entry is empty.
    CItemParam* GetSubItem(int index) const;

    // Records alive in the process; the list's tests count them.
    static int GetLiveCount();

    bool m_bTextColor = false;
    COLORREF m_crText;
    bool m_bBkColor = false;
    COLORREF m_crBk;
    const fw::Font* m_pFont = nullptr; // not owned
    int m_nImage = -1;                 // in the list's own image list; -1 for none
    void* m_pData = nullptr;           // the owner's, not owned
    // Entry 0 is this record; entry i of a row's record is the record of column i, or null.
    std::vector<CItemParam*> m_subItems;
    HICON m_hIcon = nullptr; // not owned
};
