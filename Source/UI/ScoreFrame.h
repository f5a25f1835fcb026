#pragma once
// The frame of a score window: instead of one view it holds a splitter with
// two views of the document, the page image above and the score below.

#include "UI/ChildFrame.h"
#include "UI/ScoreSplitter.h"

namespace tv {

class CScoreFrame : public CChildFrame {
    DECLARE_DYNCREATE(CScoreFrame)
public:
    CScoreFrame() = default;
    ~CScoreFrame() override;

    // The splitter with both panes; the image pane starts with no height,
    // so a new window shows the score alone.
    BOOL CreateView(CCreateContext* pContext) override;
    // Both panes' views leave the document before the frame goes.
    BOOL DestroyWindow() override;
    // Activated with another score document than the frame before it, the
    // mini console follows the new document's MIDI model.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    CScoreSplitter& GetSplitter() { return m_splitter; }

private:
    CScoreSplitter m_splitter;
};

} // namespace tv
