/*
 * Paints a list box's row by filling an owner-draw record and handing it to the list box's
 * DrawItem. A check indicator, when the row's data has one, is drawn first and takes its width off
 * the left of the rectangle DrawItem gets. The device context wraps the view's own painter, whose
 * state is saved before and restored after.
 */
#include "Mac/MacMFC/Controls/ListBoxDelegate.h"

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/GDI/DC.h"

#include <QPaintEvent>
#include <QPainter>

namespace tv {

TVQtListBoxDelegate::TVQtListBoxDelegate(CListBox* pOwner) : m_pOwner(pOwner)
{
}

void TVQtListBoxDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QRect rect = option.rect;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        QRect checkRect = doCheck(option, option.rect, check);
        // Left-aligned and centred in height: a 14-pixel check in a 20-pixel row starts 3 pixels
        // below its top.
        checkRect.moveTopLeft(QPoint(rect.left(), rect.top() + (rect.height() - checkRect.height()) / 2));
        drawCheck(pPainter, option, checkRect, static_cast<Qt::CheckState>(check.toInt()));
        rect.setLeft(checkRect.right() + 1);
    }

    const COLORREF crText = ColorRefFromColor(pPainter->pen().color());
    const COLORREF crBack = ColorRefFromColor(pPainter->brush().color());
    pPainter->save();
    QPaintEvent paintEvent(rect);
    {
        CDC dc(nullptr, pPainter, &paintEvent);
        dc.SetTextColor(crText);
        dc.SetBkColor(crBack);
        DRAWITEMSTRUCT record{};
        record.CtlType = ODT_LISTBOX;
        record.CtlID = static_cast<UINT>(m_pOwner->GetDlgCtrlID());
        record.itemID = static_cast<UINT>(index.row());
        record.itemAction = ODA_DRAWENTIRE;
        record.itemState = (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0;
        record.hDC = pPainter;
        // QRect's right and bottom are inclusive: a row 100 wide from 0 gives a right edge of 99.
        record.rcItem = RECT{rect.left(), rect.top(), rect.right(), rect.bottom()};
        record.itemData = reinterpret_cast<DWORD_PTR>(m_pOwner->GetItemDataPtr(index.row()));
        m_pOwner->DrawItem(&record);
        // The painter is the view's: the device context only borrows it.
        dc.Detach();
    }
    pPainter->restore();
}

} // namespace tv
