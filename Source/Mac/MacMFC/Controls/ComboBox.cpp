/*
 * Carries out Win32-style combo box calls on a QComboBox. The item methods fetch the widget
 * through Combo(), which gives null while no combo box is bound, check the index, and then read or
 * change the widget; changes to items and selection run under a signal blocker so that connected
 * slots do not take them for user input. Item data and, in a combo box without strings, the
 * owner's item object share one slot per item, Qt::UserRole. Owner-draw messages take a separate
 * path, from OnChildNotify to the overridable item operations.
 */
#include "Mac/MacMFC/Controls/ComboBox.h"

#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tv {

namespace {

// A Win32 combo box rectangle usually includes the dropped list, while a QComboBox fills its whole
// geometry with the closed field, so Create caps the height.
constexpr int MAX_COMBO_HEIGHT = 20;
// CB_ERR widened to pointer size has every bit set, so item data of that same value reads like
// missing data.
constexpr DWORD_PTR NO_ITEM_DATA = static_cast<DWORD_PTR>(CB_ERR);

// The bytes belong to the returned array: keep it in a variable for as long as a pointer or view
// into it is in use.
QByteArray ItemText(const QComboBox* pCombo, int nIndex)
{
    return pCombo->itemText(nIndex).toUtf8();
}

} // namespace

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox()
{
    m_nKindTag = CONTROL_KIND_COMBO;
}

CComboBox::~CComboBox() = default;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    RECT limited = rect;
    // A rectangle from 30 to 230 ends at 50 instead; one only 12 high keeps its height.
    limited.bottom = std::min(limited.bottom, limited.top + MAX_COMBO_HEIGHT);
    // InsertString tests CBS_HASSTRINGS to decide whether its argument is text or an object, hence
    // the forced style.
    return CWnd::Create("COMBOBOX", nullptr, dwStyle | CBS_HASSTRINGS, limited, pParentWnd, nID);
}

bool CComboBox::CreateWidget(QWidget* pParent, const RECT& rect, DWORD, LPCSTR, UINT)
{
    if (pParent == nullptr)
        return false;
    auto* pCombo = new QComboBox(pParent);
    pCombo->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_pOwnWidget = pCombo;
    // InsertString and DeleteString refuse a control whose tag is not one of the two combo kinds.
    m_nKindTag = CONTROL_KIND_COMBO;
    return true;
}

void CComboBox::DrawItem(void*)
{
}

void CComboBox::MeasureItem(void*)
{
}

int CComboBox::CompareItem(void*)
{
    return 0;
}

void CComboBox::DeleteItem(void*)
{
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    void* pRecord = reinterpret_cast<void*>(lParam);
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(pRecord);
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(pRecord);
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(pRecord);
        return TRUE;
    case WM_COMPAREITEM: {
        // The comparison runs even when the caller passes no place for its result.
        const int nResult = CompareItem(pRecord);
        if (pResult != nullptr)
            *pResult = nResult;
        return TRUE;
    }
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
}

QComboBox* CComboBox::Combo() const
{
    // Special handles are sorted out first, because qobject_cast reads the object behind the
    // pointer.
    return IsSpecialHandle(m_hWnd) ? nullptr : qobject_cast<QComboBox*>(m_hWnd);
}

bool CComboBox::IsComboKind() const
{
    return m_nKindTag == CONTROL_KIND_COMBO || m_nKindTag == CONTROL_KIND_COMBO_EDIT;
}

int CComboBox::GetCount() const
{
    const QComboBox* pCombo = Combo();
    // Without a widget the count is 0, not CB_ERR; AddString then passes 0 on and gets CB_ERR from
    // InsertString.
    return pCombo != nullptr ? pCombo->count() : 0;
}

int CComboBox::AddString(LPCSTR lpszString)
{
    return InsertString(GetCount(), lpszString);
}

int CComboBox::InsertString(int nIndex, LPCSTR lpszString)
{
    QComboBox* pCombo = Combo();
    // An index equal to the count appends; a negative one is refused, so -1 does not mean the end
    // here.
    if (pCombo == nullptr || !IsComboKind() || nIndex < 0 || nIndex > pCombo->count())
        return CB_ERR;
    const TVQtSignalBlocker blocker({pCombo});
    if (GetStyle() & CBS_HASSTRINGS) {
        pCombo->insertItem(nIndex, QString::fromUtf8(lpszString != nullptr ? lpszString : ""));
    } else {
        // The owner passes its item object where the text would be.
        auto* pItem = const_cast<TVQtComboBoxItem*>(reinterpret_cast<const TVQtComboBoxItem*>(lpszString));
        if (pItem == nullptr)
            return CB_ERR;
        // The object must add exactly one row at nIndex, since the next line attaches the pointer
        // to that row. Only the address is stored: DeleteString and ResetContent drop it without
        // deleting the object, which stays with its owner.
        pItem->Insert(pCombo, nIndex);
        pCombo->setItemData(nIndex, QVariant::fromValue(reinterpret_cast<quintptr>(pItem)), Qt::UserRole);
    }
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* pCombo = Combo();
    // The unsigned comparison also refuses a negative index that was converted to UINT.
    if (pCombo == nullptr || !IsComboKind() || nIndex >= static_cast<UINT>(pCombo->count()))
        return CB_ERR;
    const TVQtSignalBlocker blocker({pCombo});
    pCombo->removeItem(static_cast<int>(nIndex));
    return pCombo->count();
}

void CComboBox::ResetContent()
{
    QComboBox* pCombo = Combo();
    if (pCombo == nullptr)
        return;
    const TVQtSignalBlocker blocker({pCombo});
    pCombo->setCurrentIndex(-1);
    pCombo->clear();
}

int CComboBox::GetCurSel() const
{
    const QComboBox* pCombo = Combo();
    // The kind tag decides this, not the widget's editable property. With no selection
    // currentIndex() is -1, the same value as CB_ERR.
    if (pCombo == nullptr || m_nKindTag == CONTROL_KIND_COMBO_EDIT)
        return CB_ERR;
    return pCombo->currentIndex();
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* pCombo = Combo();
    if (pCombo == nullptr || nSelect < -1 || nSelect >= pCombo->count())
        return CB_ERR;
    const TVQtSignalBlocker blocker({pCombo});
    pCombo->setCurrentIndex(nSelect);
    // Clearing the selection returns -1, which callers cannot tell from CB_ERR.
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, LPSTR lpszText, int nMaxBytes) const
{
    const QComboBox* pCombo = Combo();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count() || lpszText == nullptr || nMaxBytes < 1)
        return CB_ERR;
    const QByteArray text = ItemText(pCombo, nIndex);
    // One byte is held back for the NUL: a 10-byte text in an 8-byte buffer gives 7 bytes, the NUL
    // at index 7 and the answer 7.
    const int nCopied = std::min(static_cast<int>(text.size()), nMaxBytes - 1);
    std::memcpy(lpszText, text.constData(), static_cast<size_t>(nCopied));
    lpszText[nCopied] = '\0';
    return nCopied;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    const QComboBox* pCombo = Combo();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        rString = CString();
    else
        rString = CString(pCombo->itemText(nIndex));
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    const QComboBox* pCombo = Combo();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return NO_ITEM_DATA;
    const QVariant data = pCombo->itemData(nIndex, Qt::UserRole);
    // Stored data of 0 is valid and comes back as 0; only an item without data gives NO_ITEM_DATA.
    return data.isValid() ? static_cast<DWORD_PTR>(data.value<quintptr>()) : NO_ITEM_DATA;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* pCombo = Combo();
    // The data lives on the item, so there must be one.
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return CB_ERR;
    const TVQtSignalBlocker blocker({pCombo});
    // Stored as quintptr, the type GetItemData reads back. In a combo box without strings this
    // replaces the object pointer that InsertString left there.
    pCombo->setItemData(nIndex, QVariant::fromValue(static_cast<quintptr>(dwItemData)), Qt::UserRole);
    return 1;
}

int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CComboBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const
{
    const QComboBox* pCombo = Combo();
    if (pCombo == nullptr || lpszFind == nullptr || nIndexStart < -1)
        return CB_ERR;
    const std::string_view find(lpszFind);
    // The start index itself is skipped: -1 searches from item 0, 2 from item 3. A start past the
    // end finds nothing.
    for (int i = nIndexStart + 1; i < pCombo->count(); ++i) {
        const QByteArray text = ItemText(pCombo, i);
        if (std::string_view(text.constData(), static_cast<size_t>(text.size())) == find)
            return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString)
{
    QComboBox* pCombo = Combo();
    if (pCombo == nullptr || nStartAfter < -1 || nStartAfter > pCombo->count() - 1)
        return CB_ERR;
    const QString find = QString::fromUtf8(lpszString != nullptr ? lpszString : "");
    const int nCount = pCombo->count();
    for (int n = 1; n <= nCount; ++n) {
        // With 4 items and a start of 2 the order is 3, 0, 1, 2, so the start item is tried last;
        // a start of -1 gives 0 to 3. In an empty combo box the loop never runs, so there is no
        // division by zero.
        const int i = (nStartAfter + n) % nCount;
        if (pCombo->itemText(i) == find) {
            const TVQtSignalBlocker blocker({pCombo});
            pCombo->setCurrentIndex(i);
            return i;
        }
    }
    return CB_ERR;
}

int CComboBox::SelectStringExact(LPCSTR lpszString)
{
    const int nIndex = FindStringExact(-1, lpszString);
    // When nothing matches, the current selection stays as it is.
    if (nIndex != CB_ERR)
        SetCurSel(nIndex);
    return nIndex;
}

BOOL CComboBox::GetDroppedState() const
{
    const QComboBox* pCombo = Combo();
    return pCombo != nullptr && pCombo->view() != nullptr && pCombo->view()->isVisible();
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* pCombo = Combo();
    // Only an editable combo box has a line edit. Lowering the limit also cuts text that is
    // already longer.
    if (pCombo == nullptr || pCombo->lineEdit() == nullptr)
        return FALSE;
    pCombo->lineEdit()->setMaxLength(nMaxChars);
    return TRUE;
}

void CComboBox::EnableItem(int nIndex, BOOL bEnable)
{
    QComboBox* pCombo = Combo();
    // A QComboBox has a QStandardItemModel unless another model was set; with another model, or an
    // index without an item, the call does nothing.
    auto* pModel = pCombo != nullptr ? qobject_cast<QStandardItemModel*>(pCombo->model()) : nullptr;
    QStandardItem* pItem = pModel != nullptr ? pModel->item(nIndex) : nullptr;
    if (pItem != nullptr)
        pItem->setEnabled(bEnable != FALSE);
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    QComboBox* pCombo = Combo();
    if (nIndex != -1 || pCombo == nullptr)
        return CB_ERR;
    // Grown where it stands, in its parent's coordinates.
    QRect geometry = pCombo->geometry();
    // The value is added to the present height: 20 with 4 gives 24, and a second call gives 28.
    geometry.setHeight(geometry.height() + static_cast<int>(cyItemHeight));
    pCombo->setGeometry(geometry);
    return 0;
}

} // namespace tv
