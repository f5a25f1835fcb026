#pragma once
// The splitter of a score window: two panes of the same document, the
// page image (position 0) and the score (position 1). Both panes always
// exist; a pane that does not show has no room. The panes are stacked
// (mode 0, the image above) or side by side (mode 1, the score on the left).

#include "Mac/MacMFC/SplitterWnd.h"
#include "Score/View/ScorePaneSplitter.h"

#include <QSize>

#include <map>

namespace tv {

class CTonvia4View;

class CScoreSplitter : public CSplitterWnd, public IScorePaneSplitter {
    DECLARE_DYNCREATE(CScoreSplitter)
    DECLARE_MESSAGE_MAP()
public:
    // The view modes.
    static constexpr int MODE_HORIZONTAL = 0;   // rows: the image pane above the score
    static constexpr int MODE_VERTICAL = 1;     // columns: the score pane left of the image
    static constexpr int MODE_OVERLAY = 2;      // tested for, never entered
    // The visible-panes values.
    static constexpr int PANES_BOTH = 0;
    static constexpr int PANES_IMAGE_ONLY = 1;
    static constexpr int PANES_SCORE_ONLY = 2;

    CScoreSplitter() = default;
    ~CScoreSplitter() override;

    // As the base, with the document of the active pane's view when no
    // context is given; every pane's view then learns its position and the
    // pane count.
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    // WS_VSCROLL and WS_HSCROLL turn the panes' scroll bars on.
    void SetScrollStyle(DWORD dwStyle) override;
    // The active pane's view and its partner lay themselves out again; a
    // pane hears of it only when its size changed since it last heard.
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    // With two panes along the split, the one that stays is alone:
    // position 0 of 1.
    void DeleteView(int row, int col) override;
    // The first pane's share of the client extent along the split, at most
    // 95 %; in mode 1 the share is the second pane's.
    void SetSplitPosition(int nPosition) override;

    void ShowBothPanes() override;
    void ShowImagePaneOnly() override;
    void ShowScorePaneOnly() override;
    int GetFirstPaneSize() const override;
    void SetFirstPaneSize(int nSize) override;
    bool ShowsBothPanes() const override;

    // A column split in mode 1, a row split otherwise.
    BOOL SplitAt(int nPosition);
    // The splitter's extent along the split (width side by side, else
    // height) shared as [trunc(a x), the rest].
    void SetSplitRatio(float fRatio);
    float GetSplitRatio() const;
    // PANES_BOTH, PANES_IMAGE_ONLY or PANES_SCORE_ONLY by the two sizes.
    int GetVisiblePanes() const;
    int GetViewMode() const { return m_nViewMode; }
    // Columns in mode 1, rows otherwise.
    int GetPaneCount() const;
    // Pane (0, i) in mode 1, pane (i, 0) otherwise.
    CWnd* GetPaneAt(int i) const;

    // The panes become rows (image above) or columns (score left); the
    // layout that is current already changes nothing.
    void SplitHorizontally();
    void SplitVertically();

private:
    // Mode 1 numbers the panes from the right, mode 0 from the top.
    void TellPanePositions();
    // The frame's active view when it is one of the panes.
    CTonvia4View* GetActiveScoreView() const;
    void PostPaneSize(CWnd* pPane);
    // Watches the split bars' paints, for OnDrawSplitter.
    void WatchSplitBars();

    int m_nViewMode = MODE_HORIZONTAL;
    // The size each pane was last told of.
    std::map<const CWnd*, QSize> m_postedSizes;
};

} // namespace tv
