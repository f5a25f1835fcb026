#pragma once
// Combo-box control: the item interface (strings by index, item data,
// selection, search, owner draw) over a QComboBox. Programmatic changes are
// silent; user changes reach the owner through the signals it connects.

#include "Mac/MacMFC/Wnd.h"

class QComboBox;

namespace tv {

// Combo-box style: the items are strings.
constexpr DWORD CBS_HASSTRINGS = 0x0200;
// The error answer of the combo-box operations.
constexpr int CB_ERR = -1;

// An owner-drawn item of a combo box without strings: it puts itself into
// the widget.
class TVQtComboBoxItem {
public:
    virtual ~TVQtComboBoxItem() = default;
    virtual void Insert(QComboBox* pCombo, int nIndex) = 0;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // Stands for combo boxes ('Comb') until it is bound.
    CComboBox();
    ~CComboBox() override;

    // A child combo box at most 20 pixels high, with CBS_HASSTRINGS.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // A QComboBox in the parent widget; fails without one.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    // Owner-draw operations for subclasses; the base ones do nothing.
    virtual void DrawItem(void* lpDrawItemStruct);
    virtual void MeasureItem(void* lpMeasureItemStruct);
    virtual int CompareItem(void* lpCompareItemStruct);
    virtual void DeleteItem(void* lpDeleteItemStruct);
    // Reflects the owner-draw messages to the operations above; 1.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int GetCount() const;
    // Inserts at the end; as InsertString.
    int AddString(LPCSTR lpszString);
    // The index, or CB_ERR for an index outside 0 .. count, another kind of
    // control or no widget. Without CBS_HASSTRINGS the argument is a
    // TVQtComboBoxItem that inserts itself and becomes the item's data.
    int InsertString(int nIndex, LPCSTR lpszString);
    // The remaining count, or CB_ERR.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // An editable combo box always answers CB_ERR.
    int GetCurSel() const;
    // -1 clears the selection; the index, or CB_ERR for one outside -1 ..
    // count - 1.
    int SetCurSel(int nSelect);
    // Copies the item's UTF-8 text into the buffer of nMaxBytes bytes, cut
    // to fit and always terminated; the bytes copied, without the NUL, or
    // CB_ERR for a bad index or a buffer without room for the NUL.
    int GetLBText(int nIndex, LPSTR lpszText, int nMaxBytes) const;
    // An index outside the items gives an empty string.
    void GetLBText(int nIndex, CString& rString) const;
    // The item's data travels with the item, so removals and a reset never
    // hand one item's data to another. CB_ERR for a bad index or an item
    // without data.
    DWORD_PTR GetItemData(int nIndex) const;
    // 1, or CB_ERR for an index without an item.
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    // The first item after nStartAfter, without wrapping, whose UTF-8 text
    // equals the string byte for byte; CB_ERR when none does.
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    // Selects the first item after nStartAfter, wrapping to the start, whose
    // text equals the string; its index, or CB_ERR.
    int SelectString(int nStartAfter, LPCSTR lpszString);
    // Selects the first item whose whole text equals the string; its index,
    // or CB_ERR.
    int SelectStringExact(LPCSTR lpszString);
    // Whether the popup list is showing.
    BOOL GetDroppedState() const;
    // The most characters the edit takes; 0 without an edit.
    BOOL LimitText(int nMaxChars);
    // Enables or disables one item of a standard item model.
    void EnableItem(int nIndex, BOOL bEnable);
    // Only the selection field (-1): the box grows by nHeight; 0, else CB_ERR.
    int SetItemHeight(int nIndex, UINT cyItemHeight);

private:
    QComboBox* Combo() const;
    bool IsComboKind() const;
};

} // namespace tv
