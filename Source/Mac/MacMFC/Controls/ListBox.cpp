/*
 * Carries out Win32-style list box calls on a QListWidget. Methods reach the widget through List()
 * and single rows through Item(), both null when there is nothing to work on, and most changes run
 * under a signal blocker so that they stay silent. Insertion, removal and reset also call hook
 * methods at fixed points: after a row exists, and before rows go. The caret index lives in a
 * property of the widget, while tab stops and the item delegate live in this object, so the
 * delegate has to be detached before the object dies.
 */
#include "Mac/MacMFC/Controls/ListBox.h"

#include "Mac/MacMFC/Controls/ListBoxDelegate.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QListWidget>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace tv {

namespace {

// The widget property that keeps the caret index.
constexpr char CARET_PROPERTY[] = "LBCI";

// Widened as a signed number first, so that the pointer carries LB_ERR's value at full width.
void* const NO_ITEM_DATA_PTR = reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR));

// Byte order of UTF-8 texts, bytes read as unsigned.
bool Utf8Less(std::string_view left, std::string_view right)
{
    // Plain char may be signed, which would put non-ASCII letters before ASCII ones. Read as
    // unsigned, the lead byte 0xC3 of an accented letter sorts after 'z' (0x7A).
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

} // namespace

IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::CListBox()
{
    m_nKindTag = CONTROL_KIND_LIST_BOX;
}

CListBox::~CListBox()
{
    // The view must not keep drawing through a delegate that is about to go.
    if (QListWidget* pList = List(); pList != nullptr && m_pDelegate != nullptr
                                      && pList->itemDelegate() == m_pDelegate.get())
        pList->setItemDelegate(nullptr);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QListWidget* pList = List();
    // By default drawing is handed to the parent window together with this control's id; without a
    // list or a parent window nothing is drawn.
    if (CWnd* pParent = pList != nullptr ? FromHandle(pList->parentWidget()) : nullptr)
        pParent->OnDrawItem(GetDlgCtrlID(), lpDrawItemStruct);
}

void CListBox::MeasureItem(void*)
{
}

int CListBox::CompareItem(void*)
{
    return 0;
}

void CListBox::DeleteItem(void*)
{
}

int CListBox::VKeyToItem(UINT, UINT)
{
    return static_cast<int>(Default());
}

int CListBox::CharToItem(UINT, UINT)
{
    return static_cast<int>(Default());
}

LRESULT CListBox::OnTabStopsSet(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CListBox::OnAddItem(WPARAM, LPARAM)
{
    return 0;
}

// InsertString calls this once the new row is in the list.
LRESULT CListBox::OnItemInserted(WPARAM, LPARAM)
{
    return 0;
}

// DeleteString calls this while the item is still in the list, so its text and data can still be
// read.
LRESULT CListBox::OnItemRemoving(WPARAM, LPARAM)
{
    return 0;
}

// ResetContent calls this before anything is cleared.
LRESULT CListBox::OnContentResetting(WPARAM, LPARAM)
{
    return 0;
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    void* pRecord = reinterpret_cast<void*>(lParam);
    // The key, character and compare messages carry a result for the sender; the draw, measure and
    // delete ones only report that they were handled.
    auto answer = [pResult](LRESULT lResult) {
        if (pResult != nullptr)
            *pResult = lResult;
        return TRUE;
    };
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(static_cast<LPDRAWITEMSTRUCT>(pRecord));
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(pRecord);
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(pRecord);
        return TRUE;
    case WM_VKEYTOITEM:
        // The low word holds the key and the high word the caret position, as Win32 packs them.
        return answer(VKeyToItem(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam))));
    case WM_CHARTOITEM:
        return answer(CharToItem(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam))));
    case WM_COMPAREITEM:
        return answer(CompareItem(pRecord));
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
}

QListWidget* CListBox::List() const
{
    // Special handles must not reach qobject_cast, which reads the object behind the pointer.
    return IsSpecialHandle(m_hWnd) ? nullptr : qobject_cast<QListWidget*>(m_hWnd);
}

// One null check on the result covers a missing list as well as an index out of range.
QListWidgetItem* CListBox::Item(int nIndex) const
{
    QListWidget* pList = List();
    return pList != nullptr && nIndex >= 0 && nIndex < pList->count() ? pList->item(nIndex) : nullptr;
}

int CListBox::GetCount() const
{
    const QListWidget* pList = List();
    return pList != nullptr ? pList->count() : 0;
}

int CListBox::AddString(LPCSTR lpszItem)
{
    int nIndex = GetCount();
    // Sorting needs texts to compare; otherwise the item goes to the end.
    if ((GetStyle() & LBS_SORT) && m_bHasStrings && lpszItem != nullptr) {
        // The first item greater than the new one: equal items stay before it.
        const std::string_view text(lpszItem);
        int nLow = 0;
        int nHigh = nIndex;
        // The search relies on the items already being in Utf8Less order, which InsertString does
        // not enforce. Adding "b" to a, b, b, d looks at index 2 (not greater, low becomes 3),
        // then at index 3 (greater, high becomes 3) and inserts at 3.
        while (nLow < nHigh) {
            const int nMiddle = nLow + (nHigh - nLow) / 2;
            const QByteArray item = Item(nMiddle)->text().toUtf8();
            if (Utf8Less(text, std::string_view(item.constData(), static_cast<size_t>(item.size()))))
                nHigh = nMiddle;
            else
                nLow = nMiddle + 1;
        }
        nIndex = nLow;
    }
    return InsertString(nIndex, lpszItem);
}

int CListBox::InsertString(int nIndex, LPCSTR lpszItem)
{
    QListWidget* pList = List();
    // The item is created only after these checks, so a refused call leaves nothing to free.
    if (pList == nullptr || nIndex < -1 || nIndex > pList->count())
        return LB_ERR;
    const int nRow = nIndex == -1 ? pList->count() : nIndex;
    auto* pItem = new QListWidgetItem;
    if (m_bHasStrings)
        pItem->setText(QString::fromUtf8(lpszItem != nullptr ? lpszItem : ""));
    else
        pItem->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(lpszItem)));
    {
        // The inner scope ends the blocking before OnItemInserted runs. The list owns the item
        // from here on.
        const TVQtSignalBlocker blocker({pList});
        pList->insertItem(nRow, pItem);
    }
    OnItemInserted(static_cast<WPARAM>(nRow), 0);
    return nRow;
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* pList = List();
    if (pList == nullptr || nIndex >= static_cast<UINT>(pList->count()))
        return LB_ERR;
    // The hook has to come before takeItem, while nIndex still names the item being removed.
    OnItemRemoving(nIndex, 0);
    const TVQtSignalBlocker blocker({pList});
    // takeItem gives ownership back to the caller, hence the delete. An object referred to by the
    // item's data is not freed.
    delete pList->takeItem(static_cast<int>(nIndex));
    return pList->count();
}

void CListBox::ResetContent()
{
    QListWidget* pList = List();
    if (pList == nullptr)
        return;
    OnContentResetting(0, 0);
    // On an empty list this answers LB_ERR, which does not matter here.
    SetCurSel(-1);
    const TVQtSignalBlocker blocker({pList});
    pList->clear();
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    // For an index without an item rString keeps its old contents, whereas CComboBox::GetLBText
    // empties it.
    if (const QListWidgetItem* pItem = Item(nIndex))
        rString = CString(pItem->text());
}

int CListBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const
{
    const QListWidget* pList = List();
    if (pList == nullptr || lpszFind == nullptr || nIndexStart < -1 || nIndexStart > pList->count())
        return LB_ERR;
    const QString find = QString::fromUtf8(lpszFind);
    // The start index is itself searched, unlike in CComboBox::FindStringExact: -1 and 0 both
    // begin at item 0, and 2 begins at item 2.
    for (int i = std::max(nIndexStart, 0); i < pList->count(); ++i)
        if (pList->item(i)->text() == find)
            return i;
    return LB_ERR;
}

int CListBox::GetCurSel() const
{
    const QListWidget* pList = List();
    if (pList == nullptr)
        return LB_ERR;
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    // With no item or several items selected there is no single answer, so the result is LB_ERR.
    return selected.size() == 1 ? pList->row(selected.front()) : LB_ERR;
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* pList = List();
    // An empty list refuses every value, even -1.
    if (pList == nullptr || pList->count() == 0 || nSelect < -1 || nSelect >= pList->count())
        return LB_ERR;
    const TVQtSignalBlocker blocker({pList});
    // Qt keeps the selection apart from the current row, so -1 clears the selection here and the
    // current row below.
    if (nSelect == -1)
        pList->clearSelection();
    pList->setCurrentRow(nSelect);
    return 0;
}

int CListBox::GetSel(int nIndex) const
{
    const QListWidgetItem* pItem = Item(nIndex);
    if (pItem == nullptr)
        return LB_ERR;
    return pItem->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* pList = List();
    if (pList == nullptr || nIndex < -1 || nIndex >= pList->count())
        return LB_ERR;
    const TVQtSignalBlocker blocker({pList});
    // -1 stands for all items. In an empty list the range runs from 0 to -1, so nothing changes
    // and the answer is still 1.
    const int nFirst = nIndex == -1 ? 0 : nIndex;
    const int nLast = nIndex == -1 ? pList->count() - 1 : nIndex;
    for (int i = nFirst; i <= nLast; ++i)
        pList->item(i)->setSelected(bSelect != FALSE);
    return 1;
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    QListWidget* pList = List();
    if (pList == nullptr)
        return LB_ERR;
    if (nLastItem < nFirstItem)
        return 0;
    const TVQtSignalBlocker blocker({pList});
    const int nLast = std::min(nLastItem, pList->count() - 1);
    for (int i = std::max(nFirstItem, 0); i <= nLast; ++i)
        pList->item(i)->setSelected(bSelect != FALSE);
    // Counts the range asked for, not the items changed: with 5 items, 3 to 9 changes items 3 and
    // 4 but returns 7.
    return nLastItem - nFirstItem + 1;
}

int CListBox::GetSelCount() const
{
    const QListWidget* pList = List();
    return pList != nullptr ? static_cast<int>(pList->selectedItems().size()) : 0;
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    const QListWidget* pList = List();
    if (pList == nullptr || rgIndex == nullptr)
        return LB_ERR;
    int nWritten = 0;
    // Indexes are written in ascending order until the array is full; a limit of 0 writes none.
    for (int i = 0; i < pList->count() && nWritten < nMaxItems; ++i)
        if (pList->item(i)->isSelected())
            rgIndex[nWritten++] = i;
    return nWritten;
}

void* CListBox::GetItemDataPtr(int nIndex) const
{
    const QListWidgetItem* pItem = Item(nIndex);
    if (pItem == nullptr)
        return NO_ITEM_DATA_PTR;
    // An item that never got data gives a null pointer; only a missing item gives
    // NO_ITEM_DATA_PTR.
    return reinterpret_cast<void*>(pItem->data(Qt::UserRole).value<quintptr>());
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidgetItem* pItem = Item(nIndex);
    if (pItem == nullptr)
        return LB_ERR;
    const TVQtSignalBlocker blocker({List()});
    pItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<quintptr>(dwItemData)));
    return 0;
}

int CListBox::GetCaretIndex() const
{
    const QListWidget* pList = List();
    if (pList == nullptr)
        return LB_ERR;
    const QVariant caret = pList->property(CARET_PROPERTY);
    // Until SetCaretIndex has stored an int, the property is invalid and the current row stands in
    // for the caret.
    if (caret.metaType() == QMetaType::fromType<int>())
        return caret.toInt();
    return pList->currentRow();
}

int CListBox::SetCaretIndex(int nIndex, BOOL)
{
    if (QListWidget* pList = List())
        pList->setProperty(CARET_PROPERTY, nIndex);
    return 0;
}

int CListBox::GetTopIndex() const
{
    const QListWidget* pList = List();
    if (pList == nullptr)
        return LB_ERR;
    // The point is in viewport coordinates, so this finds the item at the visible top left corner;
    // an empty list has none.
    const QModelIndex top = pList->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : LB_ERR;
}

int CListBox::SetTopIndex(int nIndex)
{
    if (QListWidgetItem* pItem = Item(nIndex)) {
        const TVQtSignalBlocker blocker({List()});
        List()->scrollToItem(pItem);
    }
    return 0;
}

int CListBox::ItemFromPoint(CPoint pt, BOOL* pbOutside) const
{
    // Cleared before the other checks, so it is set on every path. A point that is on no item
    // shows as LB_ERR.
    if (pbOutside != nullptr)
        *pbOutside = FALSE;
    const QListWidget* pList = List();
    if (pList == nullptr)
        return LB_ERR;
    const QModelIndex index = pList->indexAt(QPoint(pt.x, pt.y));
    return index.isValid() ? index.row() : LB_ERR;
}

int CListBox::GetItemRect(int nIndex, RECT* lpRect) const
{
    const QListWidgetItem* pItem = Item(nIndex);
    if (pItem == nullptr || lpRect == nullptr)
        return LB_ERR;
    const QRect rect = List()->visualItemRect(pItem);
    *lpRect = RECT{rect.left(), rect.top(), rect.right(), rect.bottom()};
    return 0;
}

int CListBox::GetItemHeight(int nIndex) const
{
    const QListWidgetItem* pItem = Item(nIndex);
    // A missing item has height 0, not LB_ERR.
    return pItem != nullptr ? List()->visualItemRect(pItem).height() : 0;
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    QListWidgetItem* pItem = Item(nIndex);
    if (pItem == nullptr)
        return LB_ERR;
    const TVQtSignalBlocker blocker({List()});
    pItem->setSizeHint(QSize(10, static_cast<int>(cyItemHeight)));
    return 1;
}

BOOL CListBox::SetTabStops(int nTabStops, const int* rgTabStops)
{
    // A null array is accepted with a count of 0, which clears the stored stops.
    if (nTabStops < 0 || (nTabStops > 0 && rgTabStops == nullptr))
        return FALSE;
    m_tabStops.assign(rgTabStops, rgTabStops + nTabStops);
    // The stops are stored before the hook runs, and the hook's answer becomes the result.
    return static_cast<BOOL>(OnTabStopsSet(static_cast<WPARAM>(nTabStops), reinterpret_cast<LPARAM>(rgTabStops)));
}

int CListBox::GetTabStopCount() const
{
    return static_cast<int>(m_tabStops.size());
}

void CListBox::GetTabStops(int nTabStops, int* rgTabStops) const
{
    // Asking for more stops than are stored leaves the array untouched; asking for fewer copies
    // the first ones.
    if (rgTabStops == nullptr || nTabStops < 0 || nTabStops > GetTabStopCount())
        return;
    std::copy_n(m_tabStops.begin(), nTabStops, rgTabStops);
}

void CListBox::EnableItemDelegate()
{
    QListWidget* pList = List();
    if (pList == nullptr)
        return;
    auto pDelegate = std::make_unique<TVQtListBoxDelegate>(this);
    // A view does not own its delegate. The new one is installed before the assignment below
    // destroys the previous one, so the view never holds a pointer to a deleted delegate.
    pList->setItemDelegate(pDelegate.get());
    m_pDelegate = std::move(pDelegate);
}

} // namespace tv
