#pragma once
// The channel area of the MIDI console: a fixed header of twelve column
// titles over a vertically scrolling grid of twelve columns, one row per
// track strip. The strips put their widgets into the grid through this
// widget, and the header takes the grid's column widths. The strip
// container is the window object over it.

#include "Mac/MacMFC/QtUI.h"

#include <QColor>
#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace tv {

// The grid's content: paints the strip rows in alternating colours (theme
// roles 11 and 12) behind the strips' widgets.
class TVQtMidiConsoleChannelsScrollAreaWidget : public QWidget {
public:
    explicit TVQtMidiConsoleChannelsScrollAreaWidget(QWidget* pParent = nullptr);

    // The owning widget's row count; null paints no rows.
    void SetRowCount(const int* pRowCount) { m_pRowCount = pRowCount; }
    const QColor& GetEvenRowColor() const { return m_evenRow; }
    const QColor& GetOddRowColor() const { return m_oddRow; }

    // 0 high while there are no rows, so that an empty console shows no
    // strip area.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const int* m_pRowCount = nullptr;
    QColor m_evenRow{255, 255, 255};
    QColor m_oddRow{236, 236, 236};
};

class TVQtMidiConsoleChannelsWidget : public QWidget, public TVQtFormWidgetBase {
public:
    static constexpr int COLUMN_COUNT = 12;
    static constexpr int COLUMN_LOCK = 5;
    static constexpr int ROW_MINIMUM_HEIGHT = 37;

    explicit TVQtMidiConsoleChannelsWidget(QWidget* pParent = nullptr);

    // Each grid column at least as wide as its header; the lock column as
    // the lock frame, or 0 without the lock.
    void SetColumnWidths(bool bShowLock);
    // Each header widget takes the width of its column's first cell; a
    // column without a first cell keeps its header width.
    void AlignHeader();
    // A strip row at row (0 to the row count); later rows move down.
    void InsertRow(int nRow);
    // The widget into an existing row's cell; nothing outside the grid.
    void AddCell(QWidget* pWidget, int nRow, int nColumn, Qt::Alignment alignment);
    // Deletes every strip widget and forgets the rows.
    void RemoveAllRows();
    void UpdateScrollGeometry();

    int GetRowCount() const { return m_nRowCount; }
    QGridLayout* GetGrid() const;
    TVQtMidiConsoleChannelsScrollAreaWidget* GetScrollAreaWidget() const;
    QWidget* GetHeaderWidget(int nColumn) const;
    QToolButton* GetPartNameButton() const;
    QToolButton* GetPortButton() const;
    QToolButton* GetLockButton() const;
    QLabel* GetChannelLabel() const;
    QLabel* GetMuteLabel() const;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    int m_nRowCount = 0;
};

} // namespace tv
