#pragma once
// List control: the report view of a list over a form's QTableWidget. A
// row's item is its column-0 cell, which holds the item data and the row's
// selection. Its changes do not block the widget's signals.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_SELECTED = 0x0002;

struct LVFINDINFO {
    UINT flags = 0;                // LVFI_PARTIAL: the text may be part of a cell's
    const char* psz = nullptr;
};

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    char* pszText = nullptr;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for tables ('LCtr') until it is bound.
    CListCtrl();
    ~CListCtrl() override;

    // A "SysListView32" child window; the list control makes no widget of
    // its own, so only bound ones exist.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Owner drawing; nothing here.
    virtual void DrawItem(void* lpDrawItemStruct);

    // WM_DRAWITEM goes to DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int GetItemCount() const;
    // A row of empty cells at nItem (0 to the count) with the text in
    // column 0; the row, or -1.
    int InsertItem(int nItem, const char* lpszItem);
    int InsertItem(const LVITEM* pItem);
    // SetItemText of the record's row, column and text; 1.
    BOOL SetItem(const LVITEM* pItem);
    // 1, or 0 for a row that does not exist.
    BOOL DeleteItem(int nItem);
    // A whole base-10 number is stored as a number, so the column sorts
    // numerically; other text as text. 0 for a missing cell.
    BOOL SetItemText(int nItem, int nSubItem, const char* lpszText);
    // Without a buffer the text's length in UTF-8 bytes. With one, at most
    // nLen - 1 bytes of whole characters and a terminator, and the bytes
    // copied. 0 for a missing cell.
    int GetItemText(int nItem, int nSubItem, char* lpszText, int nLen) const;
    // 0 for a row that does not exist.
    UINT_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, UINT_PTR dwData);
    // Only LVIS_SELECTED of the mask counts: the row's cells are selected
    // or deselected. 0 for a row that does not exist.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetSelectedCount() const;
    // With LVNI_SELECTED the first selected row after nItem; else -1.
    int GetNextItem(int nItem, int nFlags) const;
    // Positions are rows + 1; null when no row is selected.
    POSITION GetFirstSelectedItemPosition() const;
    // The row of the position; the position moves to the next selected row,
    // or becomes null.
    int GetNextSelectedItem(POSITION& pos) const;
    // The first row after nStart holding a cell that equals (or with
    // LVFI_PARTIAL contains) the text; -1 when none does.
    int FindItem(const LVFINDINFO* pFindInfo, int nStart = -1) const;
    // Not supported: 0, and the rows keep their order.
    BOOL SortItems(int (*pfnCompare)(LPARAM, LPARAM, LPARAM), UINT_PTR dwData);
};

} // namespace tv
