#pragma once
// Owner-drawn list boxes whose rows hold tab-separated columns, each row
// and column with a colour and an enabled flag. The list hands its
// scrolling, navigation keys and left clicks on to the dialog that owns it,
// so that the dialog can keep controls laid over the rows in step.

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Rect.h"

#include <QMetaObject>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QListWidget;

namespace tv {

class CScrollBar;

// The list widget of a list box's window; null for none.
QListWidget* ScrollListWidget(HWND hWnd);

// What each row of a scroll list carries as its item data.
struct tagScrollListRow {
    COLORREF color;
    int nEnabled;
    int64_t nUserValue;
};

class CScrollListBox : public CListBox {
public:
    // Style flags of SetListStyle.
    static constexpr UINT STYLE_ROW_COLOR = 0x01;        // the row's colour is the text colour
    static constexpr UINT STYLE_ENABLED_EITHER = 0x02;   // a cell is enabled when its row or column is
    static constexpr UINT STYLE_NO_DISABLED_SELECTION = 0x04;
    static constexpr UINT STYLE_KEEP_TEXT_COLOR = 0x08;  // selected rows keep their text colour
    static constexpr UINT STYLE_SHORTEN = 0x10;          // too wide cell texts end in "..."
    static constexpr UINT STYLE_NO_REDRAW = 0x10000;     // for the setter only
    // The control id of the parent's scroll bar that serves the list.
    static constexpr int IDC_VERTICAL_BAR = 1168;
    // Cell texts start this far in from their column's left edge.
    static constexpr int CELL_TEXT_INSET = 5;

    CScrollListBox();
    ~CScrollListBox() override;

    // Owner-drawn rows of variable height that keep strings.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Every row is as high as the font's text.
    void MeasureItem(void* lpMeasureItemStruct) override;
    LRESULT OnTabStopsSet(WPARAM nCount, LPARAM lpTabStops) override;
    LRESULT OnItemInserted(WPARAM nRow, LPARAM lParam) override;
    LRESULT OnItemRemoving(WPARAM nRow, LPARAM lParam) override;
    LRESULT OnContentResetting(WPARAM wParam, LPARAM lParam) override;
    // The parent's scroll bar 1168 for the vertical bar; none otherwise.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    // The row, or -1 for a row without a record.
    int SetItemEnabled(int nRow, BOOL bEnabled);
    int GetItemEnabled(int nRow) const;
    // The column, or -1 for a column past the last.
    int SetColumnEnabled(int nColumn, BOOL bEnabled);
    // 0, or -1 for a row without a record.
    int SetItemUserValue(int nRow, int64_t nValue);
    int64_t GetItemUserValue(int nRow) const;
    // Keeps the low 16 bits; redraws unless STYLE_NO_REDRAW is given.
    void SetListStyle(UINT nFlags);
    UINT GetListStyle() const { return m_nStyle; }
    // The previous gap; -1, changing nothing, for a negative width.
    int SetColumnGap(int nWidth);
    // Replaces a row's text and keeps its record; the row, or -1.
    int SetItemString(int nRow, LPCSTR lpszText);
    // The rectangle that row drawing leaves out; empty for none.
    void SetExcludedRect(const RECT& rect) { m_excludedRect = rect; }

    // The text that fits a width, shortened with "..." when it does not.
    static CString ShortenText(CDC* pDC, const CString& strText, int nWidth);

protected:
    // Routes the list's keys, clicks and scrolling to the handlers below.
    void AttachControls() override;
    void PreDetachWidget() override;
    void OnDestroy() override;
    // After default processing the parent gets the key's scroll code.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // The parent gets the click at its own coordinates.
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    tagScrollListRow* GetRow(int nRow) const;

private:
    struct Column {
        COLORREF color;
        int nEnabled;
    };

    COLORREF CellColor(const tagScrollListRow& row, int nColumn, bool bSelected) const;
    void FreeRow(int nRow);
    void RedrawRow(int nRow);
    // Repaints every row.
    void RepaintRows();
    // Posts the message to the parent window's procedure.
    void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);

    CRect m_excludedRect;
    std::vector<int> m_tabPositions;
    std::vector<Column> m_columns{{0, 1}};
    UINT m_nStyle = 0;
    int m_nColumnGap = 0;
    // The row records by address, which the rows hold as item data.
    std::map<const tagScrollListRow*, std::unique_ptr<tagScrollListRow>> m_rows;
    QMetaObject::Connection m_scrollConnection;
};

// A scroll list with a check box on every row, kept as the items' Qt check
// states.
class CCheckScrollListBox : public CScrollListBox {
public:
    // New rows start unchecked.
    LRESULT OnItemInserted(WPARAM nRow, LPARAM lParam) override;

    BOOL GetCheck(int nRow) const;
    int GetCheckedCount() const;
    // Nothing for a row out of range.
    void SetCheck(int nRow, BOOL bChecked);
    void SetItemCheckable(int nRow, BOOL bCheckable);
};

} // namespace tv
