#include "Mac/MacMFC/FrameWnd.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

std::vector<CFrameWnd*> FrameList()
{
    std::vector<CFrameWnd*> frames;
    for (CFrameWnd* pFrame = CFrameWnd::GetFirstFrame(); pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd)
        frames.push_back(pFrame);
    return frames;
}

TEST(FrameList, KeepsConstructionOrderAndForgetsDestroyedFrames)
{
    const std::vector<CFrameWnd*> before = FrameList();
    auto pFirst = std::make_unique<CFrameWnd>();
    auto pSecond = std::make_unique<CFrameWnd>();
    auto pThird = std::make_unique<CFrameWnd>();

    std::vector<CFrameWnd*> expected = before;
    expected.insert(expected.end(), {pFirst.get(), pSecond.get(), pThird.get()});
    EXPECT_EQ(FrameList(), expected);

    pSecond.reset();
    expected = before;
    expected.insert(expected.end(), {pFirst.get(), pThird.get()});
    EXPECT_EQ(FrameList(), expected);

    auto pFourth = std::make_unique<CFrameWnd>();
    expected.push_back(pFourth.get());
    EXPECT_EQ(FrameList(), expected);

    pFirst.reset();
    pThird.reset();
    pFourth.reset();
    EXPECT_EQ(FrameList(), before);
}

TEST(FrameList, FindsAFrameByItsWidget)
{
    QWidget first;
    QWidget second;
    QWidget stranger;
    auto pFirst = std::make_unique<CFrameWnd>();
    auto pSecond = std::make_unique<CFrameWnd>();
    pFirst->m_hWnd = &first;
    pSecond->m_hWnd = &second;

    EXPECT_EQ(FindFrameByWidget(&first), pFirst.get());
    EXPECT_EQ(FindFrameByWidget(&second), pSecond.get());
    EXPECT_EQ(FindFrameByWidget(&stranger), nullptr);
    EXPECT_EQ(FindFrameByWidget(nullptr), nullptr);

    pFirst.reset();
    EXPECT_EQ(FindFrameByWidget(&first), nullptr);
    EXPECT_EQ(FindFrameByWidget(&second), pSecond.get());
}

} // namespace
} // namespace tv
