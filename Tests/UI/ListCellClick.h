#pragma once
// A click on a cell of a score tool dialog's list, as a user makes it: the
// dialog's columns follow its header first, the cursor is put on the cell
// (the dialog finds the cell under the cursor) and the press goes to the
// list's viewport.

#include "Mac/MacMFC/QtDialog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QListWidget>
#include <QTest>

#include <vector>

namespace tv {

template <typename Dialog>
void ClickListCell(TVQtDialog* pForm, Dialog& dlg, int nRow, int nColumn)
{
    auto* pList = pForm->findChild<QListWidget*>("listWidget");
    dlg.UpdateTabStops();
    std::vector<int> stops(static_cast<size_t>(dlg.m_list.GetTabStopCount()));
    dlg.m_list.GetTabStops(static_cast<int>(stops.size()), stops.data());
    const QRect row = pList->visualItemRect(pList->item(nRow));
    const int nLeft = nColumn == 0 ? 0 : stops[static_cast<size_t>(nColumn - 1)];
    const QPoint point(nLeft + 3, row.center().y());
    QCursor::setPos(pList->viewport()->mapToGlobal(point));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, point);
    QCoreApplication::processEvents();
}

} // namespace tv
