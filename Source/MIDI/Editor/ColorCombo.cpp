/*
 * Fills a combo and a list box with rows of a colour and a text, each in its own way. A combo item
 * draws its swatch into an icon as it is inserted, while a list row is painted by DrawItem from
 * the ColorItem whose address is the row's data. Both controls own their items through unique_ptr
 * in m_items, so the addresses handed out stay valid when the vector grows.
 */
#include "MIDI/Editor/ColorCombo.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

namespace tv {

namespace {

constexpr DWORD COLOR_CONTROL_OWNER_DRAW_FIXED = 0x0010;
constexpr DWORD COLOR_CONTROL_OWNER_DRAW_VARIABLE = 0x0020;
constexpr DWORD COLOR_COMBO_DROP_DOWN_LIST = 0x0003;
constexpr int COLOR_SWATCH_ICON_SIZE = 50;
constexpr int COLOR_SWATCH_INSET = 2;

// The theme's colour of the role; without a theme, the plain list colours.
COLORREF ColorListRoleColor(int nRole)
{
    if (GetCurrentTheme() != nullptr)
        return GetThemeColor(nRole);
    switch (nRole) {
    case THEME_BASE:
        return 0xFFFFFF;
    case THEME_HIGHLIGHT:
        // Red is the low byte, so this is red 48, green 140, blue 198: a blue.
        return 0xC68C30;
    case THEME_HIGHLIGHT_TEXT:
        return 0xFFFFFF;
    default:
        return 0x000000;
    }
}

} // namespace

void ColorComboItem::Insert(QComboBox* pCombo, int nIndex)
{
    QPixmap swatch(COLOR_SWATCH_ICON_SIZE, COLOR_SWATCH_ICON_SIZE);
    swatch.fill(ColorFromColorRef(m_color));
    pCombo->insertItem(nIndex, QIcon(swatch), m_text.ToQString());
}

CColorCombo::CColorCombo() = default;

CColorCombo::~CColorCombo() = default;

BOOL CColorCombo::PreCreateWindow(CREATESTRUCT& cs)
{
    // AddColorItem passes an object in the string argument of InsertString, so the combo must not
    // be one that holds strings.
    cs.style &= ~(CBS_HASSTRINGS | COLOR_CONTROL_OWNER_DRAW_VARIABLE);
    cs.style |= COLOR_COMBO_DROP_DOWN_LIST | COLOR_CONTROL_OWNER_DRAW_FIXED;
    return CComboBox::PreCreateWindow(cs);
}

int CColorCombo::AddColorItem(COLORREF color, const CString& text)
{
    auto pItem = std::make_unique<ColorComboItem>(color, text);
    const int nIndex = InsertString(GetCount(), reinterpret_cast<LPCSTR>(pItem.get()));
    // Moving the unique_ptr leaves the item at the same address, so the pointer given to the combo
    // stays good. After CB_ERR the item is deleted on return.
    if (nIndex != CB_ERR)
        m_items.push_back(std::move(pItem));
    return nIndex;
}

CColorListBox::CColorListBox() = default;

CColorListBox::~CColorListBox() = default;

BOOL CColorListBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~(LBS_HASSTRINGS | COLOR_CONTROL_OWNER_DRAW_VARIABLE);
    cs.style |= COLOR_CONTROL_OWNER_DRAW_FIXED;
    return CListBox::PreCreateWindow(cs);
}

int CColorListBox::AddColorItem(COLORREF color, const CString& text)
{
    // The row comes first because SetItemData needs its index; DrawItem later reads the colour and
    // the text from the ColorItem, not from the row's string.
    const int nIndex = AddString(text);
    if (nIndex == LB_ERR)
        return LB_ERR;
    auto pItem = std::make_unique<ColorItem>(ColorItem{color, text});
    SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pItem.get()));
    m_items.push_back(std::move(pItem));
    return nIndex;
}

void CColorListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const bool bHighlighted = (lpDrawItemStruct->itemState & (ODS_SELECTED | ODS_FOCUS)) != 0;
    const COLORREF crBack = ColorListRoleColor(bHighlighted ? THEME_HIGHLIGHT : THEME_BASE);
    const COLORREF crText = ColorListRoleColor(bHighlighted ? THEME_HIGHLIGHT_TEXT : THEME_TEXT);
    const auto* pItem = reinterpret_cast<const ColorItem*>(lpDrawItemStruct->itemData);
    // Rows without an item are not painted. An itemID of -1, which Windows uses for an empty list
    // box, turns negative in the cast.
    if (pDC == nullptr || pItem == nullptr || lpDrawItemStruct->itemData == static_cast<DWORD_PTR>(LB_ERR) ||
        static_cast<int>(lpDrawItemStruct->itemID) < 0)
        return;
    const RECT rcItem = lpDrawItemStruct->rcItem;
    pDC->FillSolidRect(&rcItem, crBack);

    RECT swatch = rcItem;
    swatch.left += COLOR_SWATCH_INSET;
    swatch.top += COLOR_SWATCH_INSET;
    swatch.bottom -= COLOR_SWATCH_INSET;
    // The swatch is as wide as it is high: in a row from 0 to 18 it runs from 2 to 16 both ways,
    // and the text starts at 17.
    swatch.right = swatch.left + (swatch.bottom - swatch.top);
    CBrush brush(pItem->color);
    CBrush* pOldBrush = pDC->SelectBrush(&brush);
    pDC->Rectangle(swatch.left, swatch.top, swatch.right, swatch.bottom);
    // The brush is a local object, so the old one goes back into the DC before it is destroyed.
    pDC->SelectBrush(pOldBrush);

    RECT text = rcItem;
    text.left = swatch.right + 1;
    // Declared outside the block so that the font outlives the text drawing; it is selected out
    // again at the end.
    CFont font;
    CFont* pOldFont = nullptr;
    if (m_bLargeText != 0) {
        font.CreateFont(text.bottom - text.top, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        pOldFont = pDC->SelectFont(&font);
    }
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(crText);
    pDC->DrawTextString(pItem->text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    if (pOldFont != nullptr)
        pDC->SelectFont(pOldFont);
}

} // namespace tv
