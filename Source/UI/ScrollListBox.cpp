/*
 * Draws list rows cell by cell and keeps one heap record per row. The record's address sits in the
 * row as item data while m_rows owns the record, so insertion, removal and reset must change both
 * together. Tab stops decide how many cells a row has; DrawItem splits the text at its tabs, takes
 * each cell's colour from CellColor and shortens the text when the style asks for it. Setters draw
 * nothing themselves and leave visible changes to a Qt repaint. Input goes to the base class first
 * and is then posted to the parent window.
 */
#include "UI/ScrollListBox.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "UI/Theme.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace tv {

QListWidget* ScrollListWidget(HWND hWnd)
{
    // Special handles are sorted out first, because qobject_cast reads the object behind the
    // pointer. It gives null for a null handle and for a widget of another class.
    return IsSpecialHandle(hWnd) ? nullptr : qobject_cast<QListWidget*>(hWnd);
}

namespace {

constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr UINT SCROLL_LIST_TEXT_FORMAT = DT_SINGLELINE | DT_VCENTER | DT_EXTERNALLEADING;
constexpr char SCROLL_LIST_ELLIPSIS[] = "...";

UINT ScrollCodeOfKey(UINT nChar)
{
    switch (nChar) {
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_END: return SB_BOTTOM;
    case VK_HOME: return SB_TOP;
    case VK_DOWN: return SB_LINEDOWN;
    default: return SB_LINEUP;
    }
}

// Splits a row's text at its tab characters into exactly nCells cells; the
// last cell keeps any further tabs.
std::vector<CString> SplitCells(const CString& strText, int nCells)
{
    std::vector<CString> cells;
    int nStart = 0;
    for (int i = 0; i + 1 < nCells; ++i) {
        const int nTab = strText.Find('\t', nStart);
        if (nTab < 0)
            break;
        cells.push_back(strText.Mid(nStart, nTab - nStart));
        nStart = nTab + 1;
    }
    cells.push_back(strText.Mid(nStart));
    // Missing cells become empty strings, so the caller may index up to nCells - 1. With tabs
    // written as | and three cells, "a" gives "a", "", "" and "a|b|c|d" gives "a", "b", "c|d".
    cells.resize(static_cast<size_t>(nCells));
    return cells;
}

} // namespace

CScrollListBox::CScrollListBox() = default;

CScrollListBox::~CScrollListBox()
{
    QObject::disconnect(m_scrollConnection);
}

BOOL CScrollListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CListBox::Create(dwStyle | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

void CScrollListBox::AttachControls()
{
    CListBox::AttachControls();
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList == nullptr)
        return;
    FilterQtEvents({QEvent::KeyPress});
    // Qt delivers mouse presses in a scroll area to its viewport, while key presses go to the list
    // itself, so each needs its own filter.
    FilterQtEvents({QEvent::MouseButtonPress}, pList->viewport());
    // Attaching a second time must not leave two connections, which would report every scroll step
    // twice.
    QObject::disconnect(m_scrollConnection);
    // The lambda holds this, so PreDetachWidget and the destructor both cut the connection. Qt
    // emits actionTriggered after moving sliderPosition but before value follows, so the position
    // read here is the new one.
    m_scrollConnection = QObject::connect(pList->verticalScrollBar(), &QAbstractSlider::actionTriggered, pList,
                                          [this, pList](int nAction) {
                                              OnVScroll(ScrollCodeOfAction(nAction),
                                                        static_cast<UINT>(pList->verticalScrollBar()->sliderPosition()),
                                                        nullptr);
                                          });
}

void CScrollListBox::PreDetachWidget()
{
    QObject::disconnect(m_scrollConnection);
    CListBox::PreDetachWidget();
}

void CScrollListBox::OnDestroy()
{
    ResetContent();
    CListBox::OnDestroy();
}

// Looks the item data up in m_rows instead of casting it blindly. Item data that is zero or not
// the address of a record owned here gives null, as does a row out of range; callers rely on that
// single null test.
tagScrollListRow* CScrollListBox::GetRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetCount())
        return nullptr;
    const auto found = m_rows.find(static_cast<const tagScrollListRow*>(GetItemDataPtr(nRow)));
    return found != m_rows.end() ? found->second.get() : nullptr;
}

LRESULT CScrollListBox::OnItemInserted(WPARAM nRow, LPARAM)
{
    auto pRow = std::make_unique<tagScrollListRow>(tagScrollListRow{GetThemeColor(THEME_TEXT), 1, 0});
    SetItemData(static_cast<int>(nRow), reinterpret_cast<DWORD_PTR>(pRow.get()));
    // std::move is only a cast here, so the key is read from pRow before the map node takes the
    // pointer over, whatever the order of the arguments. The record's address does not change, and
    // the item data stays right.
    m_rows.emplace(pRow.get(), std::move(pRow));
    return 0;
}

void CScrollListBox::FreeRow(int nRow)
{
    tagScrollListRow* pRow = GetRow(nRow);
    if (pRow == nullptr)
        return;
    // The row must forget the address before the record goes. A later record could be allocated at
    // the same address, and GetRow would then find it through the stale item data.
    SetItemData(nRow, 0);
    m_rows.erase(pRow);
}

LRESULT CScrollListBox::OnItemRemoving(WPARAM nRow, LPARAM)
{
    FreeRow(static_cast<int>(nRow));
    return 0;
}

LRESULT CScrollListBox::OnContentResetting(WPARAM, LPARAM)
{
    // As in FreeRow, the rows let go of their addresses before the records are freed, here all at
    // once.
    for (int i = 0; i < GetCount(); ++i)
        SetItemData(i, 0);
    m_rows.clear();
    return 0;
}

LRESULT CScrollListBox::OnTabStopsSet(WPARAM nCount, LPARAM lpTabStops)
{
    const auto* pStops = reinterpret_cast<const int*>(lpTabStops);
    // Dialog units are pixels here: the positions are kept as given.
    m_tabPositions.assign(pStops, pStops + nCount);
    // There is one more column than there are stops: two stops make three columns. All columns
    // start again enabled and in the theme's text colour, so SetColumnEnabled has to be called
    // after the tab stops are set.
    m_columns.assign(nCount + 1, Column{GetThemeColor(THEME_TEXT), 1});
    RepaintRows();
    return 1;
}

CScrollBar* CScrollListBox::GetScrollBarCtrl(int nBar) const
{
    if (nBar != SB_VERT || GetParent() == nullptr)
        return nullptr;
    // The cast gives null when the parent has no such control or when the control is not a
    // CScrollBar.
    return dynamic_cast<CScrollBar*>(GetParent()->FindChild(IDC_VERTICAL_BAR));
}

void CScrollListBox::MeasureItem(void* lpMeasureItemStruct)
{
    auto* pMeasure = static_cast<MEASUREITEMSTRUCT*>(lpMeasureItemStruct);
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pMeasure == nullptr || pList == nullptr)
        return;
    pMeasure->itemHeight = static_cast<UINT>(pList->fontMetrics().height());
}

// Picks the text colour in order of strength: a disabled window or cell gives the disabled colour,
// whatever the styles. Otherwise selection brings the highlight text colour unless
// STYLE_KEEP_TEXT_COLOR is set. A column past the last counts as enabled and in the theme's text
// colour.
COLORREF CScrollListBox::CellColor(const tagScrollListRow& row, int nColumn, bool bSelected) const
{
    if (!IsWindowEnabled())
        return GetThemeColor(THEME_TEXT_DISABLED);
    const Column column = nColumn < static_cast<int>(m_columns.size()) ? m_columns[nColumn]
                                                                       : Column{GetThemeColor(THEME_TEXT), 1};
    const bool bRowColor = (m_nStyle & STYLE_ROW_COLOR) != 0;
    COLORREF color = bRowColor ? row.color : column.color;
    if (bSelected && !(m_nStyle & STYLE_KEEP_TEXT_COLOR))
        color = GetThemeColor(THEME_HIGHLIGHT_TEXT);
    // Undoes the highlight colour for a specially coloured row: under STYLE_ROW_COLOR a red row in
    // a black column stays red when selected, while a black row there takes the highlight text
    // colour.
    if (bRowColor && row.color != column.color)
        color = row.color;
    const bool bEnabled = (m_nStyle & STYLE_ENABLED_EITHER) ? (row.nEnabled != 0 || column.nEnabled != 0)
                                                            : (row.nEnabled != 0 && column.nEnabled != 0);
    return bEnabled ? color : GetThemeColor(THEME_TEXT_DISABLED);
}

// Tries ever longer beginnings of the text together with the dots and keeps the last one that
// fits. If not even one character fits, the result is the dots alone, which may be wider than
// nWidth; only a width of zero or less gives an empty string.
CString CScrollListBox::ShortenText(CDC* pDC, const CString& strText, int nWidth)
{
    if (nWidth <= 0)
        return CString();
    if (pDC->GetTextExtent(strText).cx <= nWidth)
        return strText;
    // Whole UTF-8 characters only.
    int nFits = 0;
    for (int nNext = 0; nNext < strText.GetLength();) {
        ++nNext;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves past them: the two
        // bytes C3 A9 are taken or left together.
        while (nNext < strText.GetLength() && (static_cast<unsigned char>(strText[nNext]) & 0xC0) == 0x80)
            ++nNext;
        if (pDC->GetTextExtent(strText.Left(nNext) + SCROLL_LIST_ELLIPSIS).cx > nWidth)
            break;
        nFits = nNext;
    }
    return strText.Left(nFits) + SCROLL_LIST_ELLIPSIS;
}

void CScrollListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || !(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
    const tagScrollListRow* pRow = GetRow(nItem);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pRow == nullptr || pDC == nullptr)
        return;
    if (!m_excludedRect.IsRectEmpty()) {
        // The clip box less the excluded rectangle, as four strips.
        CRect box;
        pDC->GetClipBox(&box);
        const CRect& ex = m_excludedRect;
        CRgn region;
        region.CreateRectRgn(box.left, box.top, box.right, ex.top);
        const CRect strips[] = {{box.left, ex.bottom, box.right, box.bottom},
                                {box.left, ex.top, ex.left, ex.bottom},
                                {ex.right, ex.top, box.right, ex.bottom}};
        for (const CRect& strip : strips) {
            CRgn part;
            part.CreateRectRgnIndirect(&strip);
            region.CombineRgn(&region, &part, RGN_OR);
        }
        pDC->SelectClipRgn(&region);
    }
    // A selected row is drawn as unselected when the window is disabled, or when the row is
    // disabled and STYLE_NO_DISABLED_SELECTION is set. Background and text colour both follow this
    // one flag.
    const bool bSelected = IsWindowEnabled() && (lpDrawItemStruct->itemState & ODS_SELECTED)
                           && !(pRow->nEnabled == 0 && (m_nStyle & STYLE_NO_DISABLED_SELECTION));
    const COLORREF crBack = GetThemeColor(bSelected ? THEME_HIGHLIGHT : THEME_BASE);
    const COLORREF crOldText = pDC->GetTextColor();
    const COLORREF crOldBack = pDC->SetBkColor(crBack);
    const int nOldMode = pDC->SetBkMode(OPAQUE);
    CString strText;
    GetText(nItem, strText);
    const CRect rowRect(lpDrawItemStruct->rcItem);
    if (m_tabPositions.empty()) {
        CRect cell = rowRect;
        pDC->FillSolidRect(&cell, crBack);
        pDC->SetTextColor(CellColor(*pRow, 0, bSelected));
        pDC->DrawText(strText, strText.GetLength(), &cell, SCROLL_LIST_TEXT_FORMAT);
    } else {
        const int nCells = static_cast<int>(m_tabPositions.size()) + 1;
        const std::vector<CString> cells = SplitCells(strText, nCells);
        for (int j = 0; j < nCells; ++j) {
            // Stops are positions in the list, not widths. With stops 70 and 150 in a row from 0
            // to 200, the cells run 0 to 70, 70 to 150 and 150 to 200.
            const int nLeft = j == 0 ? rowRect.left : m_tabPositions[j - 1];
            const int nRight = j + 1 < nCells ? m_tabPositions[j] : rowRect.right;
            CRect cell(nLeft, rowRect.top, nRight, rowRect.bottom);
            pDC->FillSolidRect(&cell, crBack);
            pDC->SetTextColor(CellColor(*pRow, j, bSelected));
            CString strCell = cells[j];
            // The text starts inside the cell: the dots must fit too.
            if (m_nStyle & STYLE_SHORTEN)
                strCell = ShortenText(pDC, strCell,
                                      cell.IsRectEmpty() ? 0 : cell.Width() - m_nColumnGap - CELL_TEXT_INSET);
            CRect textRect(cell.left + CELL_TEXT_INSET, cell.top, cell.right, cell.bottom);
            pDC->DrawText(strCell, strCell.GetLength(), &textRect, SCROLL_LIST_TEXT_FORMAT);
            // The gap is taken from the end of the cell to the left, which has been drawn already:
            // with a gap of 4, the cell starting at 70 clears 66 to 70. ShortenText was given a
            // width less that gap, 70 - 4 - 5 = 61 for the first cell, so its dots are not wiped
            // out.
            if (m_nColumnGap > 0) {
                const int nGapLeft = std::max(0, cell.left - m_nColumnGap);
                pDC->FillSolidRect(nGapLeft, cell.top, cell.left - nGapLeft, cell.Height(), crBack);
            }
        }
    }
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBack);
    pDC->SetBkMode(nOldMode);
}

int CScrollListBox::SetItemEnabled(int nRow, BOOL bEnabled)
{
    tagScrollListRow* pRow = GetRow(nRow);
    if (pRow == nullptr)
        return -1;
    pRow->nEnabled = bEnabled;
    RedrawRow(nRow);
    return nRow;
}

int CScrollListBox::GetItemEnabled(int nRow) const
{
    const tagScrollListRow* pRow = GetRow(nRow);
    return pRow != nullptr ? pRow->nEnabled : -1;
}

int CScrollListBox::SetColumnEnabled(int nColumn, BOOL bEnabled)
{
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size()))
        return -1;
    m_columns[nColumn].nEnabled = bEnabled;
    RepaintRows();
    return nColumn;
}

int CScrollListBox::SetItemUserValue(int nRow, int64_t nValue)
{
    tagScrollListRow* pRow = GetRow(nRow);
    if (pRow == nullptr)
        return -1;
    pRow->nUserValue = nValue;
    return 0;
}

int64_t CScrollListBox::GetItemUserValue(int nRow) const
{
    const tagScrollListRow* pRow = GetRow(nRow);
    return pRow != nullptr ? pRow->nUserValue : -1;
}

void CScrollListBox::SetListStyle(UINT nFlags)
{
    // STYLE_NO_REDRAW lies above the mask and is never stored: 0x10011 is kept as 0x11. The tests
    // below therefore look at nFlags, not at m_nStyle.
    m_nStyle = nFlags & 0xFFFF;
    if (nFlags & STYLE_NO_REDRAW)
        return;
    RedrawRow(GetCurSel());
    if (nFlags & (STYLE_ROW_COLOR | STYLE_ENABLED_EITHER | STYLE_SHORTEN))
        RepaintRows();
}

int CScrollListBox::SetColumnGap(int nWidth)
{
    if (nWidth < 0)
        return -1;
    const int nPrevious = m_nColumnGap;
    m_nColumnGap = nWidth;
    RepaintRows();
    return nPrevious;
}

int CScrollListBox::SetItemString(int nRow, LPCSTR lpszText)
{
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList == nullptr || nRow < 0 || nRow >= GetCount())
        return -1;
    const int nSelected = GetCurSel();
    {
        // Blocking the list widget holds back its own signals, such as itemChanged, while its
        // model still tells the view about the new text. The item itself stays, and with it the
        // data that leads to its record.
        const TVQtSignalBlocker blocker({pList});
        pList->item(nRow)->setText(QString::fromUtf8(lpszText != nullptr ? lpszText : ""));
    }
    RedrawRow(nRow);
    SetCurSel(nSelected);
    RepaintRows();
    return nRow;
}

void CScrollListBox::RedrawRow(int nRow)
{
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList != nullptr && nRow >= 0 && nRow < pList->count())
        pList->viewport()->update(pList->visualItemRect(pList->item(nRow)));
}

void CScrollListBox::RepaintRows()
{
    if (QListWidget* pList = ScrollListWidget(m_hWnd))
        pList->viewport()->update();
}

void CScrollListBox::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (GetParent() == nullptr || IsSpecialHandle(GetParent()->m_hWnd))
        return;
    // Either window may be gone by the time the message is delivered.
    PostTask([pParentWidget = QPointer<QObject>(GetParent()->m_hWnd), message, wParam, lParam] {
        // The first test covers a destroyed widget, the second a widget that no longer has a
        // window object. That is why the parent is looked up again here and not captured as a
        // CWnd.
        if (pParentWidget == nullptr)
            return;
        if (CWnd* pParent = CWnd::FromHandle(pParentWidget.data()))
            pParent->WindowProc(message, wParam, lParam);
    });
}

void CScrollListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    PostToParent(WM_VSCROLL, ScrollCodeOfKey(nChar), reinterpret_cast<LPARAM>(m_hWnd));
}

void CScrollListBox::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    CListBox::OnVScroll(nSBCode, nPos, pScrollBar);
    // The high word carries the position and the low word the code: position 3 with SB_LINEDOWN,
    // which is 1, gives 0x00030001. Only the low 16 bits of a position get through.
    PostToParent(WM_VSCROLL, (nPos & 0xFFFF) << 16 | (nSBCode & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
}

void CScrollListBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    CListBox::OnLButtonDown(nFlags, point);
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList == nullptr || GetParent() == nullptr || IsSpecialHandle(GetParent()->m_hWnd))
        return;
    // mapTo needs the parent window to be an ancestor of the viewport.
    const QPoint mapped = pList->viewport()->mapTo(GetParent()->m_hWnd, QPoint(point.x, point.y));
    // y goes into the high word and x into the low one: (12, 34) becomes 0x0022000C. A negative
    // coordinate keeps its low 16 bits, so -1 travels as 0xFFFF and has to be read back as signed.
    const auto nPoint = static_cast<LPARAM>((static_cast<DWORD>(mapped.y()) & 0xFFFF) << 16
                                            | (static_cast<DWORD>(mapped.x()) & 0xFFFF));
    PostToParent(WM_LBUTTONDOWN, nFlags, nPoint);
}

LRESULT CCheckScrollListBox::OnItemInserted(WPARAM nRow, LPARAM lParam)
{
    CScrollListBox::OnItemInserted(nRow, lParam);
    // The base class has to make the record first. The state is then set even though it is
    // unchecked, because Qt shows no box for an item without any check state.
    SetCheck(static_cast<int>(nRow), FALSE);
    return 0;
}

BOOL CCheckScrollListBox::GetCheck(int nRow) const
{
    const QListWidget* pList = ScrollListWidget(m_hWnd);
    return pList != nullptr && nRow >= 0 && nRow < pList->count() && pList->item(nRow)->checkState() == Qt::Checked;
}

int CCheckScrollListBox::GetCheckedCount() const
{
    int nChecked = 0;
    for (int i = 0; i < GetCount(); ++i)
        nChecked += GetCheck(i) ? 1 : 0;
    return nChecked;
}

void CCheckScrollListBox::SetCheck(int nRow, BOOL bChecked)
{
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList == nullptr || nRow < 0 || nRow >= pList->count())
        return;
    // An item's change is announced through the model, so blocking the model keeps a check set by
    // code from raising the list's itemChanged.
    const TVQtSignalBlocker blocker({pList->model()});
    pList->item(nRow)->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

void CCheckScrollListBox::SetItemCheckable(int nRow, BOOL bCheckable)
{
    QListWidget* pList = ScrollListWidget(m_hWnd);
    if (pList == nullptr || nRow < 0 || nRow >= pList->count())
        return;
    const TVQtSignalBlocker blocker({pList->model()});
    QListWidgetItem* pItem = pList->item(nRow);
    // Only the user's right to toggle changes. The check state stays, and GetCheck and
    // GetCheckedCount go on reporting it.
    pItem->setFlags(bCheckable ? pItem->flags() | Qt::ItemIsUserCheckable : pItem->flags() & ~Qt::ItemIsUserCheckable);
}

} // namespace tv
