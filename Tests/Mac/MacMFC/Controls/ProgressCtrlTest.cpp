/*
 * Checks that a progress control accepts a position with or without a widget behind it, answering
 * 1 each time instead of the previous position, and that a range set on the control reaches the
 * bound QProgressBar unchanged.
 */
#include "Mac/MacMFC/Controls/ProgressCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(ProgressCtrl, SetPosAnswersOneAndRangeIsApplied)
{
    CProgressCtrl unbound;
    EXPECT_EQ(unbound.m_nKindTag, CONTROL_KIND_PROGRESS);
    EXPECT_EQ(unbound.SetPos(5), 1) << "an unbound control changes nothing";

    QProgressBar bar;
    CProgressCtrl progress;
    progress.m_hWnd = &bar;
    progress.SetRange(0, 1000);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 1000);
    EXPECT_EQ(progress.SetPos(250), 1);
    EXPECT_EQ(bar.value(), 250);
    EXPECT_EQ(progress.SetPos(750), 1) << "not the previous position";
    EXPECT_EQ(bar.value(), 750);
}

} // namespace
} // namespace tv
