/*
 * Checks the mode tab bar on two kinds of object: bars made on the spot without a parent, and the
 * main window's own bar with the real command buttons. Pages are addressed by mode bits while tabs
 * have positions, and one array of page bits in tab order ties the two together. A fresh bar can
 * be filled, emptied or disabled freely. The main window's bar is shared between tests, so the
 * picture test sets the voice buttons before it looks and selects a fixed page when it is done.
 */
#include "../App/AppTestSupport.h"

#include "ToolButtonPicture.h"

#include "UI/BlueTabBar.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"

#include <QFrame>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace tv {
namespace {

// The order matters: entry i is the page expected at tab i of a fresh bar.
constexpr int ALL_MODE_PAGES[] = {PAGE_INPUT_OUTPUT, PAGE_NOTE_EDITOR, PAGE_TOOLS,
                                  PAGE_PLAYBACK,     PAGE_IMAGE_EDITOR, PAGE_PRINT_PREVIEW};

// Pixels of the image that differ from the colour.
int PixelsOtherThan(const QImage& image, const QColor& color)
{
    // Both sides are compared through rgb(), which leaves transparency out, so a pixel counts as
    // different by its red, green or blue alone.
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            nCount += image.pixelColor(x, y).rgb() != color.rgb() ? 1 : 0;
    }
    return nCount;
}

TEST(BlueTabBar, TheBandTabsPagesAndSeparatorsWearTheThemesSheets)
{
    const CTheme& theme = *GetCurrentTheme();
    CBlueTabBar bar(nullptr);
    const auto* pForm = bar.findChild<QWidget*>("CBlueTabBar");
    // The form is a child that carries the same object name as the bar itself; without it the next
    // line would read through a null pointer.
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->styleSheet(), theme.GetTabBarStyleSheet());
    EXPECT_EQ(bar.GetTabWidget()->styleSheet(), theme.GetTabWidgetStyleSheet());
    for (const int nPage : ALL_MODE_PAGES) {
        SCOPED_TRACE(nPage);
        ASSERT_NE(bar.GetPage(nPage), nullptr);
        EXPECT_EQ(bar.GetPage(nPage)->styleSheet(), theme.GetTabPageStyleSheet());
    }
    bar.AddSeparator(PAGE_TOOLS);
    const auto lines = bar.GetPage(PAGE_TOOLS)->GetScrollArea()->widget()->findChildren<QFrame*>();
    // Exactly one frame is required, so that the line taken next is surely the separator just
    // added.
    ASSERT_EQ(lines.size(), 1);
    const QFrame* pLine = lines.front();
    EXPECT_EQ(pLine->styleSheet(), theme.GetSeparatorStyleSheet(2, 44));
    // A hidden widget has no laid-out size yet; the separator gets its 2 by 44 pixels once the bar
    // has been sized and shown.
    bar.resize(900, 110);
    bar.show();
    EXPECT_EQ(pLine->size(), QSize(2, 44));
    // The holder around the line adds 11 pixels on each side: 2 + 22 = 24.
    EXPECT_EQ(pLine->parentWidget()->sizeHint().width(), 2 + 2 * 11);
}

TEST(BlueTabBar, TheBandHoldsSixTabsInTableOrderWithPlaybackCurrent)
{
    CBlueTabBar bar(nullptr);
    EXPECT_EQ(bar.objectName(), "CBlueTabBar");
    EXPECT_FALSE(bar.isMovable());
    EXPECT_FALSE(bar.isFloatable());
    const QTabWidget* pTabs = bar.GetTabWidget();
    const QStringList texts = {"Input/Output", "Note Editor", "Tools", "Playback", "Image Editor", "Print Preview"};
    ASSERT_EQ(pTabs->count(), texts.size());
    for (int i = 0; i < pTabs->count(); ++i) {
        EXPECT_EQ(pTabs->tabText(i), texts[i]);
        EXPECT_EQ(pTabs->widget(i), bar.GetPage(ALL_MODE_PAGES[i]));
    }
    // Tab positions count from 0, so 3 is the fourth tab, Playback; the mode bit must name the
    // same page.
    EXPECT_EQ(pTabs->currentIndex(), 3);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_PLAYBACK);
    // The symbol locator is built, then taken out of the row.
    const auto* pLocator = bar.findChild<TVQtBluePageWidget*>("tabSymbolLocator");
    ASSERT_NE(pLocator, nullptr);
    // The page still exists as a child of the bar, but the tab widget answers -1 for a widget that
    // is not one of its tabs.
    EXPECT_EQ(pTabs->indexOf(pLocator), -1);
    EXPECT_EQ(pTabs->tabBar()->objectName(), "qt_tabwidget_tabbar");
    EXPECT_TRUE(pTabs->tabBar()->font().bold());
    // The enlarged size is cut to a whole number, not rounded: a default of 13 points gives 15.6
    // and so 15.
    EXPECT_EQ(pTabs->tabBar()->font().pointSize(), static_cast<int>(QTabBar().font().pointSizeF() * 1.2));
    const auto* pForm = bar.findChild<QWidget*>("CBlueTabBar");
    EXPECT_EQ(pForm->minimumHeight(), 110);
    EXPECT_EQ(pForm->maximumHeight(), 110);
}

TEST(BlueTabBar, OnlyPageBitsSelectShowAndEnablePages)
{
    CBlueTabBar bar(nullptr);
    bar.SelectModePage(PAGE_TOOLS);
    // 64 is the bit of no page in the row. Selecting it must keep the current page, and hiding it
    // must leave all six tabs.
    bar.SelectModePage(64);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_TOOLS);
    bar.ShowModePage(64, false);
    EXPECT_EQ(bar.GetTabWidget()->count(), 6);

    // A removed page goes back in at the end with its text, and cannot be
    // selected while it is out.
    bar.ShowModePage(PAGE_PRINT_PREVIEW, false);
    EXPECT_FALSE(bar.IsPageShown(PAGE_PRINT_PREVIEW));
    bar.SelectModePage(PAGE_PRINT_PREVIEW);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_TOOLS);
    bar.ShowModePage(PAGE_NOTE_EDITOR, false);
    bar.ShowModePage(PAGE_PRINT_PREVIEW, true);
    // Showing a page that is already in the row must not add it twice. Two pages were removed and
    // one came back, which leaves five tabs.
    bar.ShowModePage(PAGE_PRINT_PREVIEW, true);
    QTabWidget* pTabs = bar.GetTabWidget();
    ASSERT_EQ(pTabs->count(), 5);
    EXPECT_EQ(pTabs->tabText(4), "Print Preview");
    bar.ShowModePage(PAGE_NOTE_EDITOR, true);
    // The tab goes behind Print Preview, not back to its old second place, so positions no longer
    // follow the table from here on.
    EXPECT_EQ(pTabs->tabText(5), "Note Editor");

    bar.EnableModePages(0xFFFF, false);
    for (const int nPage : ALL_MODE_PAGES)
        EXPECT_FALSE(bar.IsPageEnabled(nPage)) << nPage;
    // 0xFFE1 lacks the bits of 0x1E, which belong to the four pages between the first and the
    // last, so those are expected to stay disabled. The mask also holds bits without a page, and
    // these have no effect.
    bar.EnableModePages(0xFFE1, true);
    for (const int nPage : ALL_MODE_PAGES) {
        const bool bEnabled = nPage == PAGE_INPUT_OUTPUT || nPage == PAGE_PRINT_PREVIEW;
        EXPECT_EQ(bar.IsPageEnabled(nPage), bEnabled) << nPage;
        EXPECT_EQ(bar.GetPage(nPage)->isEnabled(), bEnabled) << nPage;
    }
    // With no tab current the bar answers the first page.
    for (const int nPage : ALL_MODE_PAGES)
        bar.ShowModePage(nPage, false);
    EXPECT_EQ(pTabs->count(), 0);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_INPUT_OUTPUT);
}

TEST(BlueTabBar, EveryTabIsAsWideAsTheWidest)
{
    CBlueTabBar bar(nullptr);
    bar.resize(1233, 110);
    bar.show();
    const QTabBar* pTabBar = bar.GetTabWidget()->tabBar();
    // The widest tab is measured first, so the second loop compares each tab with it, whatever
    // font the platform gives.
    int nWidest = 0;
    for (int i = 0; i < pTabBar->count(); ++i)
        nWidest = std::max(nWidest, pTabBar->tabRect(i).width());
    for (int i = 0; i < pTabBar->count(); ++i)
        EXPECT_EQ(pTabBar->tabRect(i).width(), nWidest) << i;
    EXPECT_GE(nWidest, 144);
}

// The arrows show only while the row does not fit, and step it by one
// single step.
TEST(BlueTabBar, PageArrowsShowWhileTheRowDoesNotFit)
{
    CBlueTabBar bar(nullptr);
    // Twelve buttons fit into 1200 pixels but not into 400, so the width alone decides whether the
    // arrows are needed.
    for (int i = 0; i < 12; ++i)
        bar.AddButton(PAGE_NOTE_EDITOR, 57601);
    bar.AddStretch(PAGE_NOTE_EDITOR);
    bar.SelectModePage(PAGE_NOTE_EDITOR);
    TVQtBluePageWidget* pPage = bar.GetPage(PAGE_NOTE_EDITOR);
    const auto layOut = [&](int nWidth) {
        bar.resize(nWidth, 110);
        bar.show();
        // Lets pending layout events run, since the arrows' visibility depends on the new width
        // having reached the page.
        QCoreApplication::processEvents();
    };
    layOut(1200);
    EXPECT_FALSE(pPage->GetLeftButton()->isVisible());
    EXPECT_FALSE(pPage->GetRightButton()->isVisible());
    layOut(400);
    ASSERT_TRUE(pPage->GetLeftButton()->isVisible());
    ASSERT_TRUE(pPage->GetRightButton()->isVisible());
    EXPECT_EQ(pPage->GetRightButton()->size(), QSize(15, 45));
    QScrollBar* pScroll = pPage->GetScrollArea()->horizontalScrollBar();
    // The scroll bar stays hidden even when the row is too long; it still holds the position that
    // the arrows move.
    EXPECT_FALSE(pScroll->isVisible());
    pPage->GetRightButton()->click();
    EXPECT_EQ(pScroll->value(), pScroll->singleStep());
    pPage->GetLeftButton()->click();
    EXPECT_EQ(pScroll->value(), 0);
    // Widening the bar again must take the arrows away, not just leave them off at first.
    layOut(1200);
    EXPECT_FALSE(pPage->GetLeftButton()->isVisible());
    EXPECT_FALSE(pPage->GetRightButton()->isVisible());
}

TEST(BlueTabBar, FindButtonLooksIntoGroupsOfItsPageOnly)
{
    // The main window's bar is used because the lookups need the real buttons.
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    CTVToolBtn* pUndo = bar.FindButton(PAGE_NOTE_EDITOR, 57643);
    ASSERT_NE(pUndo, nullptr);
    EXPECT_EQ(pUndo->GetID(), 57643);
    EXPECT_EQ(pUndo->size(), QSize(33, 45));
    EXPECT_NE(bar.FindButton(PAGE_NOTE_EDITOR, 34110), nullptr);
    // The same command that was found on the Note Editor page is not found here: the search does
    // not go on to other pages.
    EXPECT_EQ(bar.FindButton(PAGE_PRINT_PREVIEW, 57643), nullptr);
    EXPECT_EQ(bar.FindButton(64, 57601), nullptr);
    // For a bit without a page, adding a button answers null just as finding one does.
    EXPECT_EQ(bar.AddButton(64, 57601), nullptr);
}

// The selected tab is drawn in the window colour on the blue band; the
// buttons of a styled page still draw their own pictures.
TEST(BlueTabBar, SheetsLeaveTheButtonPicturesDrawn)
{
    const CTheme& theme = *GetCurrentTheme();
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    // The voice buttons show a score view's voice, which the earlier tests'
    // views may have left at another; voice 1, shown, is the commands' own.
    apptest::MainWindow().SetVoiceButtons(1, true);
    const QImage band = bar.grab().toImage();
    const auto* pTabs = bar.findChild<QTabWidget*>();
    ASSERT_NE(pTabs, nullptr);
    const QTabBar* pTabBar = pTabs->tabBar();
    const int nSelected = pTabs->currentIndex();
    // Any tab but the selected one will do: the second if the first is selected, otherwise the
    // first.
    const int nOther = nSelected == 0 ? 1 : 0;
    // A point of a tab away from its rounded corners and its text.
    const auto tabPoint = [&](int nIndex) {
        const QRect rect = pTabBar->tabRect(nIndex);
        // The tab's rectangle is in tab bar coordinates while the picture covers the whole bar, so
        // the point has to be mapped.
        return pTabBar->mapTo(&bar, rect.topLeft() + QPoint(8, rect.height() / 2));
    };
    // Comparing the colour names leaves transparency out of the comparison.
    EXPECT_EQ(band.pixelColor(tabPoint(nSelected)).name(), theme.GetColor(THEME_WINDOW).name());
    EXPECT_EQ(band.pixelColor(tabPoint(nOther)).name(), theme.GetColor(THEME_TAB).name());

    int nButtons = 0;
    for (const int nPage : ALL_MODE_PAGES) {
        // The page is made current before its buttons are grabbed, so they are drawn as part of
        // the page on show.
        bar.SelectModePage(nPage);
        for (CTVToolBtn* pButton : bar.GetPage(nPage)->findChildren<CTVToolBtn*>()) {
            const int nCommand = pButton->GetID();
            SCOPED_TRACE(nCommand);
            const int nState = pButton->isEnabled() ? THEME_STATE_NORMAL : THEME_STATE_DISABLED;
            const QImage expected =
                uitest::ExpectedToolButtonPicture(pButton->size(), theme.GetCommandIcon(nCommand, nState, 0, false));
            // Buttons without a picture to expect are skipped; the count at the end makes sure
            // that enough others were compared.
            if (expected.isNull())
                continue;
            const QImage shot = uitest::GrabbedPicture(*pButton);
            // Without this check two empty pictures would be equal and the comparison below would
            // pass.
            EXPECT_GT(PixelsOtherThan(shot, theme.GetColor(THEME_WINDOW)), 0);
            EXPECT_EQ(shot, expected);
            ++nButtons;
        }
    }
    EXPECT_GT(nButtons, 10);
    // The bar is shared, so it is left on the first page and not on the last one visited.
    bar.SelectModePage(PAGE_INPUT_OUTPUT);
}

} // namespace
} // namespace tv
