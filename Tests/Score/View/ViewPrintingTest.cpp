#include "Score/View/DrumPatternBanner.h"
#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Resources/ResourceIds.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace tv {
namespace {

// One score unit (1/9144 inch) in device dots: the smaller resolution
// decides, the vertical one when both are equal.
TEST(ViewPrinting, ThePrintZoomFollowsTheSmallerResolution)
{
    struct Case {
        int nX;
        int nY;
        double dZoom;
    };
    const Case cases[] = {
        {7200, 7200, 78.7402},
        {600, 1200, 6.5617},
        {1200, 600, 6.5617},
        {300, 300, 3.2808},
        {96, 7200, 1.0499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nX << " x " << c.nY);
        EXPECT_NEAR(CTonvia4View::GetPrintZoom(c.nX, c.nY), c.dZoom, 0.0001);
    }
}

// A command id that no class registers.
constexpr int BANNER_UNREGISTERED_COMMAND = 65000;

// A bound button triggers its command's action and is enabled exactly as
// the action is, from the binding on; a command without an action gives a
// disabled button that does nothing.
TEST(DrumPatternBanner, ButtonsFollowTheirCommandsActions)
{
    TVQtActionManager::SetRegistration(kRegisterTonvia4View, &CTonvia4View::RegisterCommands);
    delete TVQtActionManager::Instance();
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_RETURN_TO_MAIN_VIEW));
    ASSERT_NE(pAction, nullptr);
    int nTriggered = 0;
    QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });
    {
        QWidget parent;
        CDrumPatternBanner banner(&parent);
        QPushButton* pButton = banner.GetSavePatternButton();
        pAction->setEnabled(false);
        BindButtonToCommand(pButton, static_cast<int>(ID_RETURN_TO_MAIN_VIEW));
        EXPECT_FALSE(pButton->isEnabled());
        pAction->setEnabled(true);
        EXPECT_TRUE(pButton->isEnabled());
        pButton->click();
        EXPECT_EQ(nTriggered, 1);
        pAction->setEnabled(false);
        EXPECT_FALSE(pButton->isEnabled());

        QPushButton* pMissing = banner.GetOpenMapButton();
        ASSERT_EQ(TVQtActionManager::Instance()->FindAction(BANNER_UNREGISTERED_COMMAND), nullptr);
        BindButtonToCommand(pMissing, BANNER_UNREGISTERED_COMMAND);
        EXPECT_FALSE(pMissing->isEnabled());
        pMissing->click();
        EXPECT_EQ(nTriggered, 1);
    }
    // The action outlives the banner without a dangling connection.
    pAction->setEnabled(true);
    TVQtActionManager::SetRegistration(kRegisterTonvia4View, nullptr);
    delete TVQtActionManager::Instance();
}

// The form: the banner's name and size, and the row of spacer, Open Map,
// spacer, Save Pattern, spacer, Cancel, spacer.
TEST(DrumPatternBanner, TheFormSpreadsItsButtonsAlongOneRow)
{
    QWidget parent;
    CDrumPatternBanner banner(&parent);
    EXPECT_EQ(banner.objectName(), "CDrumPatternBanner");
    EXPECT_EQ(banner.size(), QSize(459, 149));
    EXPECT_TRUE(banner.autoFillBackground());
    EXPECT_EQ(banner.GetOpenMapButton()->objectName(), "btnOpenMap");
    EXPECT_EQ(banner.GetSavePatternButton()->objectName(), "btnSavePattern");
    EXPECT_EQ(banner.GetCancelButton()->objectName(), "btnCancel");
    EXPECT_EQ(banner.GetCancelButton()->text(), "Cancel");
    banner.resize(700, 40);
    banner.show();
    const QRect open = banner.GetOpenMapButton()->geometry();
    const QRect save = banner.GetSavePatternButton()->geometry();
    const QRect cancel = banner.GetCancelButton()->geometry();
    // The four spacers share the room the buttons leave.
    const int nGap = save.left() - open.right();
    EXPECT_GT(nGap, 40);
    EXPECT_NEAR(cancel.left() - save.right(), nGap, 4);
    EXPECT_NEAR(open.left(), nGap, 12);
    EXPECT_NEAR(banner.width() - cancel.right(), nGap, 12);
}

} // namespace
} // namespace tv
