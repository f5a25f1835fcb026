#pragma once
// List-box control: the item interface (strings by row, item data,
// single and multiple selection, search, tab stops, owner draw) over a
// QListWidget of a form. Programmatic changes are silent.

#include "Mac/MacMFC/Wnd.h"

#include <memory>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace tv {

class TVQtListBoxDelegate;

// List-box styles: sorted insertion, items that are strings.
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
// The error answer of the list-box operations.
constexpr int LB_ERR = -1;

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    // Stands for list boxes ('LBox') until it is bound.
    CListBox();
    ~CListBox() override;

    // A list box has no widget of its own to make: it is bound to a form's.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Hands the record to the parent window's OnDrawItem.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(void* lpMeasureItemStruct);
    virtual int CompareItem(void* lpCompareItemStruct);
    virtual void DeleteItem(void* lpDeleteItemStruct);
    // Default processing; its answer.
    virtual int VKeyToItem(UINT nKey, UINT nIndex);
    virtual int CharToItem(UINT nChar, UINT nIndex);
    // Hooks for subclasses that keep data beside the rows; the base ones do
    // nothing and answer 0.
    virtual LRESULT OnTabStopsSet(WPARAM nCount, LPARAM lpTabStops);
    virtual LRESULT OnAddItem(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnItemInserted(WPARAM nRow, LPARAM lParam);
    virtual LRESULT OnItemRemoving(WPARAM nRow, LPARAM lParam);
    virtual LRESULT OnContentResetting(WPARAM wParam, LPARAM lParam);
    // Reflects the owner-draw messages to the operations above; 1.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Whether InsertString stores text (else the argument is the item's
    // data).
    void SetHasStrings(bool bHasStrings) { m_bHasStrings = bHasStrings; }

    int GetCount() const;
    // With LBS_SORT after the last item whose UTF-8 bytes are not greater,
    // else at the end; as InsertString.
    int AddString(LPCSTR lpszItem);
    // At nIndex, or at the end for -1; the row, or LB_ERR.
    int InsertString(int nIndex, LPCSTR lpszItem);
    // The remaining count, or LB_ERR.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // An index outside the items leaves the string as it was.
    void GetText(int nIndex, CString& rString) const;
    // The first item from max(nIndexStart, 0) on whose text equals the
    // string; LB_ERR when none does.
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    // The selected row when exactly one is selected, else LB_ERR.
    int GetCurSel() const;
    // Makes the row current (-1: none); 0, or LB_ERR for a row outside the
    // items.
    int SetCurSel(int nSelect);
    // 1 selected, 0 not, LB_ERR for a row outside the items.
    int GetSel(int nIndex) const;
    // Selects or deselects the row, or every row for -1; 1, or LB_ERR.
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    // Over the rows of first .. last that exist; last - first + 1, 0 when
    // last < first.
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    int GetSelCount() const;
    // The selected rows in ascending order, at most nMaxItems; how many.
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    // LB_ERR as a pointer for a row outside the items.
    void* GetItemDataPtr(int nIndex) const;
    // 0, or LB_ERR.
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // The caret index last set, else the current row.
    int GetCaretIndex() const;
    // Stored without moving the current row; 0.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
    // The row at the top of the view, or LB_ERR.
    int GetTopIndex() const;
    // Scrolls the row into view; 0.
    int SetTopIndex(int nIndex);
    // The row at the point of the view, or LB_ERR; the outside flag is FALSE.
    int ItemFromPoint(CPoint pt, BOOL* pbOutside) const;
    // The row's rectangle with inclusive right and bottom edges; 0, or
    // LB_ERR (leaving the rectangle) for a row outside the items.
    int GetItemRect(int nIndex, RECT* lpRect) const;
    // 0 for a row outside the items.
    int GetItemHeight(int nIndex) const;
    // The row asks for 10 x cyItemHeight; 1, or LB_ERR.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    // Keeps the stops and tells OnTabStopsSet; its answer.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops);
    int GetTabStopCount() const;
    // Copies the first nTabStops stops; nothing for a count outside 0 ..
    // the number kept.
    void GetTabStops(int nTabStops, int* rgTabStops) const;
    // Rows are drawn by DrawItem from now on.
    void EnableItemDelegate();

private:
    QListWidget* List() const;
    QListWidgetItem* Item(int nIndex) const;

    bool m_bHasStrings = true;
    std::vector<int> m_tabStops;
    std::unique_ptr<TVQtListBoxDelegate> m_pDelegate;
};

} // namespace tv
