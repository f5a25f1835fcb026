/*
 * Checks the state of a new print job description, including that its dialog works on the very
 * printer it owns.
 */
#include "Mac/MacMFC/PrintInfo.h"

#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PrintInfo, StartsAtPageOneOfAFullRangeOnAScreenResolutionPrinter)
{
    CPrintInfo info;
    EXPECT_TRUE(info.m_bContinuePrinting);
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_TRUE(info.m_strPageDesc.IsEmpty());
    EXPECT_EQ(info.m_lpUserData, nullptr);
    ASSERT_NE(info.m_pPrinter, nullptr);
    ASSERT_NE(info.m_pPD, nullptr);
    EXPECT_EQ(info.m_pPD->printer(), info.m_pPrinter.get());
    EXPECT_EQ(info.m_pPD->minPage(), 1);
    EXPECT_EQ(info.m_pPD->maxPage(), 0xFFFF);
    // Compared with a fresh printer because the screen resolution depends on the machine.
    EXPECT_EQ(info.m_pPrinter->resolution(), QPrinter(QPrinter::ScreenResolution).resolution());
}

} // namespace
} // namespace tv
