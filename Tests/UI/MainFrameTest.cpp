#include "UI/MainFrame.h"

#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(ShowFrameStatusBar, TheActivatedFramesBarTakesTheMainWindowsPlace)
{
    QMainWindow window;
    window.resize(600, 200);
    CWnd mainWnd;
    mainWnd.m_hWnd = &window;
    QWidget firstWidget;
    QWidget secondWidget;
    CFrameWnd first;
    CFrameWnd second;
    first.m_hWnd = &firstWidget;
    second.m_hWnd = &secondWidget;
    CStatusBarMac* pFirst = first.GetStatusBar(11);
    CStatusBarMac* pSecond = second.GetStatusBar(11);
    window.statusBar();
    window.show();

    ShowFrameStatusBar(&mainWnd, pFirst);
    EXPECT_EQ(pFirst->parentWidget(), window.statusBar());
    EXPECT_TRUE(pFirst->isVisible());
    pFirst->SetSearchText("clef");
    ShowFrameStatusBar(&mainWnd, pFirst);
    EXPECT_EQ(window.statusBar()->findChildren<QWidget*>(QStringLiteral("CStatusBarMac")).size(), 1);

    ShowFrameStatusBar(&mainWnd, pSecond);
    EXPECT_EQ(pSecond->parentWidget(), window.statusBar());
    EXPECT_TRUE(pSecond->isVisible());
    EXPECT_EQ(pFirst->parentWidget(), &window);
    EXPECT_FALSE(pFirst->isVisible());
    EXPECT_EQ(pSecond->GetSearchText(), "clef");
    // The shown bar fills the status area's width.
    EXPECT_GT(pSecond->width(), window.width() / 2);

    // A main window without a status area is left alone.
    QWidget plain;
    CWnd plainWnd;
    plainWnd.m_hWnd = &plain;
    ShowFrameStatusBar(&plainWnd, pFirst);
    EXPECT_EQ(pFirst->parentWidget(), &window);
    mainWnd.m_hWnd = nullptr;
    plainWnd.m_hWnd = nullptr;
    first.m_hWnd = nullptr;
    second.m_hWnd = nullptr;
}

} // namespace
} // namespace tv
