#include "../App/AppTestSupport.h"

#include "ToolButtonPicture.h"

#include "UI/BlueTabBar.h"
#include "UI/Theme.h"

#include <QFrame>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tv {
namespace {

constexpr int ALL_MODE_PAGES[] = {PAGE_INPUT_OUTPUT, PAGE_NOTE_EDITOR, PAGE_TOOLS,
                                  PAGE_PLAYBACK,     PAGE_IMAGE_EDITOR, PAGE_PRINT_PREVIEW};

// Pixels of the image that differ from the colour.
int PixelsOtherThan(const QImage& image, const QColor& color)
{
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
    EXPECT_EQ(bar.styleSheet(), theme.GetTabBarStyleSheet());
    const auto* pTabs = bar.findChild<QTabWidget*>();
    ASSERT_NE(pTabs, nullptr);
    EXPECT_EQ(pTabs->styleSheet(), theme.GetTabWidgetStyleSheet());
    for (const int nPage : ALL_MODE_PAGES) {
        SCOPED_TRACE(nPage);
        ASSERT_NE(bar.GetPage(nPage), nullptr);
        EXPECT_EQ(bar.GetPage(nPage)->styleSheet(), theme.GetTabPageStyleSheet());
    }
    bar.AddSeparator(PAGE_TOOLS);
    const auto* pLine = bar.GetPage(PAGE_TOOLS)->findChild<QFrame*>();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->styleSheet(), theme.GetSeparatorStyleSheet(2, 44));
    bar.resize(900, 110);
    bar.show();
    EXPECT_EQ(pLine->size(), QSize(2, 44));
}

// The selected tab is drawn in the window colour on the blue band; the
// buttons of a styled page still draw their own pictures.
TEST(BlueTabBar, SheetsLeaveTheButtonPicturesDrawn)
{
    const CTheme& theme = *GetCurrentTheme();
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    const QImage band = bar.grab().toImage();
    const auto* pTabs = bar.findChild<QTabWidget*>();
    ASSERT_NE(pTabs, nullptr);
    const QTabBar* pTabBar = pTabs->tabBar();
    const int nSelected = pTabs->currentIndex();
    const int nOther = nSelected == 0 ? 1 : 0;
    // A point of a tab away from its rounded corners and its text.
    const auto tabPoint = [&](int nIndex) {
        const QRect rect = pTabBar->tabRect(nIndex);
        return pTabBar->mapTo(&bar, rect.topLeft() + QPoint(8, rect.height() / 2));
    };
    EXPECT_EQ(band.pixelColor(tabPoint(nSelected)).name(), theme.GetColor(THEME_WINDOW).name());
    EXPECT_EQ(band.pixelColor(tabPoint(nOther)).name(), theme.GetColor(THEME_TAB).name());

    int nButtons = 0;
    for (const int nPage : ALL_MODE_PAGES) {
        bar.SelectModePage(nPage);
        for (QToolButton* pButton : bar.GetPage(nPage)->findChildren<QToolButton*>()) {
            const int nCommand = pButton->objectName().toInt();
            SCOPED_TRACE(nCommand);
            const int nState = pButton->isEnabled() ? THEME_STATE_NORMAL : THEME_STATE_DISABLED;
            const QImage expected =
                uitest::ExpectedToolButtonPicture(pButton->size(), theme.GetCommandIcon(nCommand, nState, 0, false));
            if (expected.isNull())
                continue;
            const QImage shot = uitest::GrabbedPicture(*pButton);
            EXPECT_GT(PixelsOtherThan(shot, theme.GetColor(THEME_WINDOW)), 0);
            EXPECT_EQ(shot, expected);
            ++nButtons;
        }
    }
    EXPECT_GT(nButtons, 10);
    bar.SelectModePage(PAGE_INPUT_OUTPUT);
}

} // namespace
} // namespace tv
