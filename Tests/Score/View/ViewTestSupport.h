#pragma once
// A view created as a pane of a splitter, so that it has scroll bars of its
// own, with a client area of 600 x 500 pixels.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/Wnd.h"

#include <QSplitter>

#include <gtest/gtest.h>

#include <memory>

namespace tv::viewtest {

template <class View>
class SplitterPaneTest : public testing::Test {
protected:
    SplitterPaneTest()
    {
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(600, 500);
    }
    ~SplitterPaneTest() override { pView.reset(); }

    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<View> pView = std::make_unique<View>();
};

} // namespace tv::viewtest
