#pragma once
// The splitter of a score window: two panes of the same document, the
// page image and the score.

#include "Mac/MacMFC/SplitterWnd.h"

namespace tv {

class CScoreSplitter : public CSplitterWnd {
    DECLARE_DYNCREATE(CScoreSplitter)
public:
    CScoreSplitter() = default;
    ~CScoreSplitter() override;

    // WS_VSCROLL and WS_HSCROLL turn the panes' scroll bars on.
    void SetScrollStyle(DWORD dwStyle) override;
};

} // namespace tv
