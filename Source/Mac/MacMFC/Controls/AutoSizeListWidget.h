#pragma once
// A list widget whose size hint shows a given number of rows, and the row
// commands of list editors with Up, Down and Delete buttons.

#include <QListWidget>

#include <functional>

namespace tv {

class TVQtAutoSizeListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit TVQtAutoSizeListWidget(QWidget* pParent = nullptr, int nMaxRows = 8);

    void SetMaxRows(int nMaxRows);
    int GetMaxRows() const { return m_nMaxRows; }

    // As high as the first rows up to the maximum, as wide as column 0.
    QSize sizeHint() const override;
    // The list may shrink to no height at all.
    QSize minimumSizeHint() const override;

private:
    int m_nMaxRows;
};

// Commands bound to one list; each does nothing once the list is gone. A
// moved row stays current; the first row does not move up, the last not
// down, and nothing moves without a current row.
std::function<void()> ListWidgetMoveUpAction(QListWidget* pList);
std::function<void()> ListWidgetMoveDownAction(QListWidget* pList);
// Takes the current row's item out and deletes it.
std::function<void()> ListWidgetRemoveAction(QListWidget* pList);

} // namespace tv
