#pragma once
// The splitter of a score window: two panes of the same document, the
// page image and the score.

#include "Mac/MacMFC/SplitterWnd.h"
#include "Score/View/ScorePaneSplitter.h"

namespace tv {

class CScoreSplitter : public CSplitterWnd, public IScorePaneSplitter {
    DECLARE_DYNCREATE(CScoreSplitter)
public:
    CScoreSplitter() = default;
    ~CScoreSplitter() override;

    // WS_VSCROLL and WS_HSCROLL turn the panes' scroll bars on.
    void SetScrollStyle(DWORD dwStyle) override;

    // Stacked, the image pane is the first; side by side, the score pane.
    // Both panes share the room evenly, or one takes all of it.
    void ShowBothPanes() override;
    void ShowImagePaneOnly() override;
    void ShowScorePaneOnly() override;

private:
    bool IsSideBySide() const { return m_nCols > 1; }
};

} // namespace tv
