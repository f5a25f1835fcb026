/*
 * Gives a form's QTableWidget the calls of a Windows list control, finding the table through the
 * window handle. A row stands on its column-0 cell, which carries the item data under Qt::UserRole
 * and whose selection counts as the row's. Insertion fills the row with cells first, because text
 * can be set only in a cell that exists. Selection queries share one forward search, and positions
 * are row numbers in pointer form. Without a table the queries come back empty.
 */
#include "Mac/MacMFC/Controls/ListCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QTableWidget>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace tv {

namespace {

// Null for an unbound control and for a widget of another class, so callers test the result before
// using it.
QTableWidget* Table(HWND hWnd)
{
    return qobject_cast<QTableWidget*>(hWnd);
}

// Plain digits with an optional minus sign; blanks, a plus sign and
// numbers beyond 64 bits are text.
bool ParseWholeNumber(std::string_view text, qlonglong& rValue)
{
    const char* pEnd = text.data() + text.size();
    const auto [pStop, error] = std::from_chars(text.data(), pEnd, rValue, 10);
    // from_chars stops at the first character it cannot use, so the whole text must have been
    // consumed: "12a" stops at the a and stays text.
    return !text.empty() && error == std::errc() && pStop == pEnd;
}

bool IsRowSelected(const QTableWidget* pTable, int nRow)
{
    // A row without a column-0 cell counts as not selected, even if other cells of it are.
    const QTableWidgetItem* pItem = pTable->item(nRow, 0);
    return pItem != nullptr && pItem->isSelected();
}

// The first selected row after nRow, or -1.
int NextSelectedRow(const QTableWidget* pTable, int nRow)
{
    // Starting at nRow + 1 lets -1 mean "from the top"; the max keeps lower values from reaching a
    // negative row.
    for (int nNext = std::max(nRow + 1, 0); nNext < pTable->rowCount(); ++nNext) {
        if (IsRowSelected(pTable, nNext))
            return nNext;
    }
    return -1;
}

// The shift by one keeps row 0 apart from the null that ends a walk: row 0 becomes 1, row 3
// becomes 4, and no row becomes null.
POSITION PositionOfRow(int nRow)
{
    return nRow < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(nRow) + 1);
}

} // namespace

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
    ON_MESSAGE_SIG(WM_NCDESTROY, AfxSig_vv, OnNcDestroy)
END_MESSAGE_MAP()

CListCtrl::CListCtrl()
{
    m_nKindTag = CONTROL_KIND_LIST_CTRL;
}

CListCtrl::~CListCtrl()
{
    // Inside a destructor the call cannot reach a subclass's override.
    DestroyWindow();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Create takes no extended style, so the bits are added afterwards, and only to a window that
    // was made.
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

void CListCtrl::DrawItem(void*)
{
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    // The record is passed on untyped and pResult is left unwritten; TRUE alone reports the
    // message as handled.
    DrawItem(reinterpret_cast<void*>(lParam));
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    const QTableWidget* pTable = Table(m_hWnd);
    return pTable != nullptr ? pTable->rowCount() : 0;
}

int CListCtrl::InsertItem(int nItem, const char* lpszItem)
{
    QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || nItem < -1 || nItem > pTable->rowCount())
        return -1;
    pTable->insertRow(nItem);
    // SetItemText refuses a missing cell, so the row gets a cell for each column before the text
    // is set. The table takes ownership of the cells.
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        pTable->setItem(nItem, nColumn, new QTableWidgetItem());
    SetItemText(nItem, 0, lpszItem);
    return nItem;
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    // Only the row and the text of the record are used; its mask and column have no effect here.
    return pItem != nullptr ? InsertItem(pItem->iItem, pItem->pszText) : -1;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    if (pItem != nullptr)
        SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText);
    return TRUE;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    pTable->removeRow(nItem);
    return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char* lpszText)
{
    QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    QTableWidgetItem* pCell = pTable->item(nItem, nSubItem);
    if (pCell == nullptr)
        return FALSE;
    // Null text counts as empty, which is not a number, so the cell is cleared to an empty string.
    const std::string_view text = lpszText != nullptr ? lpszText : "";
    qlonglong nNumber = 0;
    if (ParseWholeNumber(text, nNumber))
        pCell->setData(Qt::DisplayRole, nNumber);
    else
        pCell->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return TRUE;
}

int CListCtrl::GetItemText(int nItem, int nSubItem, char* lpszText, int nLen) const
{
    const QTableWidget* pTable = Table(m_hWnd);
    const QTableWidgetItem* pCell = pTable != nullptr && nItem >= 0 ? pTable->item(nItem, nSubItem) : nullptr;
    if (pCell == nullptr)
        return 0;
    // A number cell is turned back into its digits here, so a stored 42 has a length of 2.
    const QByteArray text = pCell->text().toUtf8();
    if (lpszText == nullptr)
        return static_cast<int>(text.size());
    // With no room even for the terminator the buffer is left untouched.
    if (nLen <= 0)
        return 0;
    // One byte is kept for the terminator. For "aé" (bytes 61 C3 A9) and nLen 3 this gives 2; the
    // byte at 2 is a continuation byte, so the loop steps back to 1 and only "a" is copied.
    qsizetype nCopied = std::min<qsizetype>(text.size(), nLen - 1);
    // A character cut in two would leave invalid UTF-8: stop before it.
    if (nCopied < text.size()) {
        while (nCopied > 0 && (static_cast<unsigned char>(text[nCopied]) & 0xC0) == 0x80)
            --nCopied;
    }
    std::memcpy(lpszText, text.constData(), static_cast<size_t>(nCopied));
    lpszText[nCopied] = '\0';
    return static_cast<int>(nCopied);
}

UINT_PTR CListCtrl::GetItemData(int nItem) const
{
    const QTableWidget* pTable = Table(m_hWnd);
    const QTableWidgetItem* pCell = pTable != nullptr && nItem >= 0 ? pTable->item(nItem, 0) : nullptr;
    // A cell on which no data was set holds an invalid variant, which converts to 0, the same
    // answer as for a missing row.
    return pCell != nullptr ? pCell->data(Qt::UserRole).value<quintptr>() : 0;
}

BOOL CListCtrl::SetItemData(int nItem, UINT_PTR dwData)
{
    QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    QTableWidgetItem* pCell = pTable->item(nItem, 0);
    // A row of the table may have no column-0 cell yet; one is made to hold the data, and the
    // table owns it from setItem on.
    if (pCell == nullptr) {
        pCell = new QTableWidgetItem();
        pTable->setItem(nItem, 0, pCell);
    }
    pCell->setData(Qt::UserRole, QVariant::fromValue<quintptr>(dwData));
    return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    // Without LVIS_SELECTED in the mask the selection stays as it is and the call still succeeds.
    // Selecting needs the bit in both nMask and nState; the bit in nMask alone deselects.
    if ((nMask & LVIS_SELECTED) != 0) {
        const bool bSelect = (nState & LVIS_SELECTED) != 0;
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
            if (QTableWidgetItem* pCell = pTable->item(nItem, nColumn))
                pCell->setSelected(bSelect);
        }
    }
    return TRUE;
}

UINT CListCtrl::GetSelectedCount() const
{
    const QTableWidget* pTable = Table(m_hWnd);
    UINT nCount = 0;
    for (int nRow = 0; pTable != nullptr && nRow < pTable->rowCount(); ++nRow)
        nCount += IsRowSelected(pTable, nRow) ? 1 : 0;
    return nCount;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    const QTableWidget* pTable = Table(m_hWnd);
    // The flags must be exactly LVNI_SELECTED; combined with any other bit they give -1.
    if (pTable == nullptr || nFlags != static_cast<int>(LVNI_SELECTED))
        return -1;
    return NextSelectedRow(pTable, nItem);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const QTableWidget* pTable = Table(m_hWnd);
    return pTable != nullptr ? PositionOfRow(NextSelectedRow(pTable, -1)) : nullptr;
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    // Undoes PositionOfRow. If rows 3 and 6 are selected, position 4 returns row 3 and moves on to
    // position 7; the next call returns 6 and leaves null. The search reads the table afresh, so
    // rows removed or deselected during a walk change what follows.
    const int nRow = static_cast<int>(reinterpret_cast<UINT_PTR>(pos)) - 1;
    const QTableWidget* pTable = Table(m_hWnd);
    pos = pTable != nullptr ? PositionOfRow(NextSelectedRow(pTable, nRow)) : nullptr;
    return nRow;
}

int CListCtrl::FindItem(const LVFINDINFO* pFindInfo, int nStart) const
{
    const QTableWidget* pTable = Table(m_hWnd);
    if (pTable == nullptr || pFindInfo == nullptr || pFindInfo->psz == nullptr)
        return -1;
    const Qt::MatchFlags flags = (pFindInfo->flags & LVFI_PARTIAL) != 0 ? Qt::MatchContains : Qt::MatchExactly;
    for (const QTableWidgetItem* pCell : pTable->findItems(QString::fromUtf8(pFindInfo->psz), flags)) {
        // Strictly after nStart, so the default of -1 lets row 0 match.
        if (pCell->row() > nStart)
            return pCell->row();
    }
    return -1;
}

BOOL CListCtrl::SortItems(int (*)(LPARAM, LPARAM, LPARAM), UINT_PTR)
{
    return FALSE;
}

} // namespace tv
