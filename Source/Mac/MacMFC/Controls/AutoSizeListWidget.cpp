/*
 * Sizes a list widget to its first rows and supplies the move and remove commands for its current
 * row. The commands hold the list through a QPointer, so they may outlive it; both moves share
 * MoveCurrentRow.
 */
#include "Mac/MacMFC/Controls/AutoSizeListWidget.h"

#include <QPointer>

#include <algorithm>

namespace tv {

namespace {

// Moves the current row by nStep when the target row exists.
void MoveCurrentRow(QListWidget* pList, int nStep)
{
    const int nRow = pList->currentRow();
    const int nTarget = nRow + nStep;
    if (nRow < 0 || nTarget < 0 || nTarget >= pList->count())
        return;
    // takeItem closes the gap before the insert, so nTarget fits both directions: moving row 1 of
    // A, B, C down gives A, C, then A, C, B.
    QListWidgetItem* pItem = pList->takeItem(nRow);
    pList->insertItem(nTarget, pItem);
    pList->setCurrentRow(nTarget);
}

} // namespace

TVQtAutoSizeListWidget::TVQtAutoSizeListWidget(QWidget* pParent, int nMaxRows)
    : QListWidget(pParent)
    , m_nMaxRows(nMaxRows)
{
}

void TVQtAutoSizeListWidget::SetMaxRows(int nMaxRows)
{
    m_nMaxRows = nMaxRows;
    // Layouts keep the old hint until they are told that it changed.
    updateGeometry();
}

QSize TVQtAutoSizeListWidget::sizeHint() const
{
    const int nRows = std::min(count(), m_nMaxRows);
    int nHeight = 0;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const int nRowHeight = sizeHintForRow(nRow);
        if (nRowHeight != -1)
            nHeight += nRowHeight;
    }
    // An empty list gets height 0, without the frame.
    if (nHeight > 0)
        nHeight += 2 * frameWidth();
    return QSize(sizeHintForColumn(0) + 2 * frameWidth(), nHeight);
}

QSize TVQtAutoSizeListWidget::minimumSizeHint() const
{
    return QSize(QListWidget::minimumSizeHint().width(), 0);
}

std::function<void()> ListWidgetMoveUpAction(QListWidget* pList)
{
    return [list = QPointer<QListWidget>(pList)] {
        if (list)
            MoveCurrentRow(list, -1);
    };
}

std::function<void()> ListWidgetMoveDownAction(QListWidget* pList)
{
    return [list = QPointer<QListWidget>(pList)] {
        if (list)
            MoveCurrentRow(list, 1);
    };
}

std::function<void()> ListWidgetRemoveAction(QListWidget* pList)
{
    return [list = QPointer<QListWidget>(pList)] {
        // takeItem gives up the list's ownership, so the item must be deleted here.
        if (list && list->currentRow() >= 0)
            delete list->takeItem(list->currentRow());
    };
}

} // namespace tv
