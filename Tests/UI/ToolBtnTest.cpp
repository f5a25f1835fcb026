/*
 * Drives a tool button with its hold-to-open list and two kinds of slider through mouse input,
 * then reads back their state, their signals and how often a command ran. An id without an action
 * serves where a click must run nothing, and ids of notes and rests serve where tool tips and
 * icons are compared. The slider tests that count commands share one helper, which registers a
 * counting command with the application's action manager and sets the counter back to zero for
 * each new slider.
 */
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/WinApp.h"
#include "UI/ToolBoxSlider.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"

#include "../App/AppTestSupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tv {
namespace {

// A command that no class handles.
constexpr int TOOL_BTN_TEST_UNBOUND = 4242;

TEST(ToolBtn, AButtonWithoutAnActionShowsItsPicturesAndDoesNothing)
{
    // Declared ahead of the buttons so that it is destroyed after them. The other way round, the
    // parent would delete children that live on the stack.
    QWidget parent;
    CTVToolBtn button(CTVToolBtn::GetStandardSize(), TOOL_BTN_TEST_UNBOUND, &parent);
    EXPECT_EQ(button.defaultAction(), nullptr);
    EXPECT_EQ(button.GetID(), TOOL_BTN_TEST_UNBOUND);
    parent.show();
    // No check follows: the test passes here if a click on a button with a null default action
    // simply returns.
    QTest::mouseClick(&button, Qt::LeftButton);

    // The last constructor argument decides about the tool tip: true gives one here, false leaves
    // it empty on the button built below.
    CTVToolBtn quarter(CTVToolBtn::GetStandardSize(), TOOL_NOTE_QUARTER, &parent, 1, true);
    ASSERT_NE(quarter.defaultAction(), nullptr);
    EXPECT_EQ(static_cast<TVQtAction*>(quarter.defaultAction())->GetID(), TOOL_NOTE_QUARTER);
    EXPECT_TRUE(quarter.text().isEmpty());
    // The action's text changes; the button still shows none.
    const QString strOld = quarter.defaultAction()->text();
    quarter.defaultAction()->setText("Quarter");
    EXPECT_TRUE(quarter.text().isEmpty());
    // The old text goes back so that later users of the same action do not meet the test's word.
    quarter.defaultAction()->setText(strOld);
    EXPECT_FALSE(quarter.toolTip().isEmpty());

    CTVToolBtn silent(CTVToolBtn::GetStandardSize(), TOOL_NOTE_QUARTER, &parent, 1, false);
    EXPECT_TRUE(silent.toolTip().isEmpty());
}

TEST(ToolBtn, HoldingTheButtonOpensItsListAndThePickedCommandBecomesItsOwn)
{
    apptest::PreparedApp();
    QWidget parent;
    // Commands without actions: the buttons stay enabled without a score.
    const int nFirst = TOOL_BTN_TEST_UNBOUND;
    // The parent owns this button and deletes it at the end of the test.
    auto* pButton = new CTVToolBtn(CTVToolBtn::GetStandardSize(), nFirst, &parent, 1, true);
    pButton->CreateDropDownMenu({nFirst, nFirst + 1, nFirst + 2});
    TVQtToolBtnMenu* pMenu = pButton->GetDropDownMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->GetItems().size(), 3u);
    EXPECT_EQ(pMenu->GetLayout()->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(pMenu->GetLayout()->spacing(), 1);
    parent.move(200, 200);
    parent.show();

    // A quick click does not open the list.
    QTest::mouseClick(pButton, Qt::LeftButton);
    // The wait is as long as the hold below, 500 + 700 ms, so a hold timer that outlived the
    // release would show itself.
    QTest::qWait(1200);
    EXPECT_FALSE(pMenu->isVisible());

    // The press is left without a release. The list is still closed after 500 ms and open after
    // 1200 ms, so the hold time may change between those bounds without breaking the test.
    QTest::mousePress(pButton, Qt::LeftButton);
    QTest::qWait(500);
    EXPECT_FALSE(pMenu->isVisible());
    QTest::qWait(700);
    EXPECT_TRUE(pMenu->isVisible());
    // Just right of the button, the first item level with it (the test
    // platform may add a pop-up frame of a pixel or two).
    const QPoint button = pButton->mapToGlobal(QPoint(0, 0));
    const QPoint item = pMenu->GetItems()[0]->mapToGlobal(QPoint(0, 0));
    EXPECT_NEAR(pMenu->pos().x(), button.x() + pButton->width(), 2);
    EXPECT_NEAR(item.y(), button.y(), 2);

    // Picking the item at index 2 closes the list and turns the button's id from 4242 into 4244.
    QTest::mouseClick(pMenu->GetItems()[2], Qt::LeftButton);
    EXPECT_FALSE(pMenu->isVisible());
    EXPECT_EQ(pButton->GetID(), nFirst + 2);

    // Releasing the right button opens it at once; a disabled button none.
    QTest::mouseRelease(pButton, Qt::RightButton);
    EXPECT_TRUE(pMenu->isVisible());
    // Hidden first, or the last check could not tell whether the call below opened the list.
    pMenu->hide();
    pButton->setEnabled(false);
    // Called directly and not through a mouse event, so the refusal has to come from the method
    // itself.
    pButton->ShowDropDownMenu();
    EXPECT_FALSE(pMenu->isVisible());
}

TEST(ToolBtn, ChangingTheCommandUnderAStyleSheetKeepsOneStyle)
{
    apptest::PreparedApp();
    QWidget parent;
    // Under a style sheet Qt puts a style of its own in front of the widget's, so style() no
    // longer returns the one the button set. The test therefore counts the style objects among the
    // button's children.
    parent.setStyleSheet("QWidget { background: #ececec; }");
    CTVToolBtn button(CTVToolBtn::GetStandardSize(), TOOL_NOTE_QUARTER, &parent, 1, true);
    parent.show();
    // With the constructor's command this makes three in a row; a style left behind by each change
    // would give a count of 3.
    button.SetCommand(TOOL_NOTE_EIGHTH);
    button.SetCommand(TOOL_REST_QUARTER);
    const QList<TVQtToolBtnStyle*> styles = button.findChildren<TVQtToolBtnStyle*>();
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles.front()->GetIcons(), GetCommandStateIcons(TOOL_REST_QUARTER, true, 1));
}

// A command of the application that counts its runs.
constexpr int TOOL_BTN_TEST_SLIDER = 4250;
// Global because the registered handler captures nothing and stays registered after the helper
// that added it is gone.
int g_nSliderCommandRuns = 0;

// A slider over that command's action.
struct SliderWithAction {
    SliderWithAction() : slider(&parent)
    {
        TVQtActionManager* pManager = TVQtActionManager::Instance();
        // The manager outlives each helper, so the second test to build one finds the command
        // already registered.
        if (pManager->FindAction(TOOL_BTN_TEST_SLIDER) == nullptr)
            pManager->RegisterCommand<CWinApp>(kTargetApplication, TOOL_BTN_TEST_SLIDER,
                                               [](CWinApp*) { ++g_nSliderCommandRuns; });
        pManager->UpdateAllActions();
        pManager->FlushActionUpdates();
        g_nSliderCommandRuns = 0;
        slider.Init(TOOL_BTN_TEST_SLIDER, CSize(29, 20), CSize(229, 30));
        parent.show();
    }
    // The slider takes this widget as its parent, so it must be constructed before the slider and
    // destroyed after it.
    QWidget parent;
    CTVToolBoxSlider slider;
    // A reference, so a test reads the current count and not a copy from construction time.
    const int& nTriggers = g_nSliderCommandRuns;
};

TEST(ToolBoxSlider, DraggingPastEitherEndHoldsTheValueAtTheEnd)
{
    SliderWithAction s;
    QSignalSpy changed(&s.slider, &CTVToolBoxSlider::ValueChanged);
    EXPECT_EQ(s.slider.GetPos(), 50);
    // At 50 the handle starts at x 100, so this press falls on its left edge. Taken as a position,
    // it would give (100 - 14) / 2 = 43.
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_EQ(s.slider.GetPos(), 50) << "the handle does not jump to the click";
    struct Case {
        int nX;
        int nValue;
    };
    // A handle 29 wide in a width of 229 travels 200 pixels for 100 values, 2 pixels each, and is
    // held at its middle, 14 pixels in. So x 114 gives (114 - 14) / 2 = 50, and -50 and 400 are
    // held at 0 and 100.
    const Case cases[] = {{-50, 0}, {14, 0}, {114, 50}, {214, 100}, {400, 100}};
    for (const Case& c : cases) {
        // The left button is given as held but not as the cause of the event, which is how Qt
        // reports a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.nX, 15), s.slider.mapToGlobal(QPointF(c.nX, 15)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s.slider, &move);
        EXPECT_EQ(s.slider.GetPos(), c.nValue) << c.nX;
    }
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(400, 15));
    // Five moves give three signals, because x 14 and x 400 repeat the value already reached.
    ASSERT_EQ(changed.count(), 3);   // 50 -> 0 -> 50 -> 100
    EXPECT_EQ(changed[0][0].toInt(), 50);
    EXPECT_EQ(changed[0][1].toInt(), 0);
    EXPECT_EQ(s.slider.GetHandleX(), 200);

    EXPECT_EQ(s.nTriggers, 4) << "three changes and the release";

    changed.clear();
    s.slider.SetPos(100, false);
    EXPECT_EQ(changed.count(), 0) << "the same position announces nothing";
    EXPECT_EQ(s.nTriggers, 4) << "and triggers nothing";
    // -7 is held at 0, which differs from 100, so the action runs; true suppresses ValueChanged
    // alone.
    s.slider.SetPos(-7, true);
    EXPECT_EQ(s.slider.GetPos(), 0);
    EXPECT_EQ(changed.count(), 0) << "silent";
    EXPECT_EQ(s.nTriggers, 5) << "a silent change still triggers";
}

TEST(ToolBoxSlider, AnEmptyRangeGivesItsMinimumAndTheHandleAtTheLeft)
{
    SliderWithAction s;
    // Equal ends leave a range of zero to divide by, which the handle position, the value at an x
    // and the painting all have to cope with.
    s.slider.m_nMinimum = 30;
    s.slider.m_nMaximum = 30;
    EXPECT_EQ(s.slider.GetPos(), 50) << "writing the range does not move the position";
    EXPECT_EQ(s.slider.GetHandleX(), 0);
    EXPECT_EQ(s.slider.ValueAtX(120), 30);
    s.slider.SetPos(99, false);
    EXPECT_EQ(s.slider.GetPos(), 30);
    // Paints at once and not on a later event, so drawing with the empty range happens inside the
    // test.
    s.slider.repaint();
}

TEST(ToolBoxSlider, TheTempoSliderSpringsBackToTheMiddleWhenLetGo)
{
    apptest::PreparedApp();
    QWidget parent;
    CTVMiniConsoleSlider slider(&parent);
    slider.Init(TOOL_BTN_TEST_UNBOUND, CSize(29, 20), CSize(229, 30));
    parent.show();
    QSignalSpy changed(&slider, &CTVToolBoxSlider::ValueChanged);
    // Set silently, so the spy counts just the jump back. At 80 the handle covers x 160 to 188,
    // and the press at 180 lands on it.
    slider.SetPos(80, true);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(180, 15));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(180, 15));
    EXPECT_EQ(slider.GetPos(), 50);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 80);
    EXPECT_EQ(changed[0][1].toInt(), 50);
}

} // namespace
} // namespace tv
