#pragma once
// A view created as a pane of a splitter, so that it has scroll bars of its
// own, with a client area of 600 x 500 pixels while both bars show.

#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/Wnd.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <gtest/gtest.h>

#include <memory>

namespace tv::viewtest {

// The update state of a command as its handler leaves it.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { bEnabled = bOn; }
    void SetCheck(int nNewCheck) override { nCheck = nNewCheck; }
    void SetRadio(BOOL bOn) override { nCheck = bOn ? 1 : 0; }

    BOOL bEnabled = -1;
    int nCheck = -1;
};

// Sizes the view's scroll area so that its client area, the viewport, is
// cx x cy while both scroll bars show; a bar that goes leaves its room to
// the client area.
inline void SizeClientArea(CWnd& view, int cx, int cy)
{
    auto* pArea = qobject_cast<QAbstractScrollArea*>(view.m_hWnd);
    const int nFrames = 2 * pArea->frameWidth();
    pArea->resize(cx + nFrames + pArea->verticalScrollBar()->sizeHint().width(),
                  cy + nFrames + pArea->horizontalScrollBar()->sizeHint().height());
}

template <class View>
class SplitterPaneTest : public testing::Test {
protected:
    SplitterPaneTest()
    {
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &parent, 0xE900, nullptr);
        SizeClientArea(*pView, 600, 500);
    }
    ~SplitterPaneTest() override { pView.reset(); }

    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<View> pView = std::make_unique<View>();
};

} // namespace tv::viewtest
