#pragma once
// "Symbol Selection": every palette symbol on 14 pages chosen from a list.
// A tool window of fixed size owned by the main frame; its geometry is kept
// between runs.

#include "Mac/MacMFC/Dialog.h"

#include <QSize>
#include <QWidget>

#include <vector>

class QGridLayout;
class QListWidget;
class QStackedWidget;

namespace tv {

class CTVToolBtn;

// One page of the selector: buttons gathered at the top left of a grid of
// 31 x 31 cells, eight to a row.
class TVQtPageWidget : public QWidget {
public:
    static constexpr int COLUMN_COUNT = 8;
    static constexpr int CELL_SPACING = 6;
    static QSize GetCellSize() { return QSize(31, 31); }

    explicit TVQtPageWidget(QWidget* pParent);

    // Each id takes as many cells as its size needs; -1 leaves them empty.
    void AddPageButtons(const std::vector<int>& ids, const QSize& size);
    QGridLayout* GetGrid() const { return m_pGrid; }
    // The page's button of the command, or null.
    CTVToolBtn* FindButton(int nID) const;

private:
    QGridLayout* m_pGrid;
    int m_nRow = 0;
    int m_nColumn = 0;
};

class CPaletteSelectorDlg : public CDialog {
public:
    static constexpr int PAGE_COUNT = 14;
    // The page command of page 7 ("Notes") stands for any id of the range
    // that no other page takes.
    static constexpr int NOTES_PAGE = 7;

    // The page's name as the selector lists it; empty outside 0 .. 13.
    static QString GetPageName(int nPage);

    explicit CPaletteSelectorDlg(CWnd* pParent);
    ~CPaletteSelectorDlg() override;

    // Creates the window hidden on its first page.
    BOOL CreateModeless();
    // A fixed tool window of the 14 filled pages; shows and hides reach
    // OnShowWindow.
    BOOL OnInitDialog() override;
    // Shown: the stored geometry, or at first the bottom right corner of
    // the main window's document area, so that the top of the score stays
    // in reach; hidden: the geometry is stored.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;

    int GetCurrentPage() const;
    void SetCurrentPage(int nPage);
    // The first page that has a button of the command becomes current;
    // nothing when none has.
    void SelectPageOfTool(int nID);
    TVQtPageWidget* GetPage(int nPage) const;
    bool IsShown() const;

    // "Symbol Selection" (64349): shown when hidden, hidden when shown.
    void Toggle();
    // A page command (64759-64772): its page current; a hidden selector
    // shows, a shown one hides when that page was current already.
    void OnPageCommand(int nCommand);

    // Pixels between the first placement and the document area's edges.
    static constexpr int CORNER_MARGIN = 8;

private:
    QListWidget* GetList() const;
    void PlaceInDocumentCorner();
};

} // namespace tv
