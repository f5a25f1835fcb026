#pragma once
// Draws a list box's rows through its owner-draw operation.

#include <QItemDelegate>

namespace tv {

class CListBox;

class TVQtListBoxDelegate : public QItemDelegate {
    Q_OBJECT

public:
    // The list box is not owned.
    explicit TVQtListBoxDelegate(CListBox* pOwner);

    // A check indicator, when the row has one, then the rest of the row by
    // CListBox::DrawItem on a paint-time device context.
    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CListBox* m_pOwner;
};

} // namespace tv
