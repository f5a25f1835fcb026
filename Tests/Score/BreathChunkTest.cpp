/*
 * Checks a breath mark chunk from three sides: what it paints, what its record keeps, and which
 * tool queries it accepts. The drawing test compares with the paint context's own breath call, so
 * it follows that call's output instead of fixed coordinates. The device is cleared between the
 * drawings, so that each list of records holds the latest one alone.
 */
#include "Score/BreathChunk.h"

#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Pagging/DrawingTestContext.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

class BreathChunkTest : public test::DrawingFixture, public ::testing::Test {};

TEST_F(BreathChunkTest, DrawsItsMarkAtTheItemsAnchorAndItsPlacement)
{
    CBreathChunk breath(7);
    breath.StorePlacement(0x08800A00);
    CDisplayItem item;
    // The last argument, 1210, is the anchor: the direct call below takes the same number, not the
    // left edge 1200 or the right edge 1240.
    item.SetItem(nullptr, 1200, 0, 1240, 0, 1210);
    breath.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    const auto drawn = Of(test::PaintRecord::Text);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(dc.GetTextColor(), 0u);

    device.Clear();
    context.DrawBreath(1210, 0x08800A00);
    const auto expected = Of(test::PaintRecord::Text);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(drawn[0].text, expected[0].text);
    EXPECT_EQ(TextPoint(drawn[0]), TextPoint(expected[0]));

    // Nothing without an item.
    device.Clear();
    breath.Draw(context, nullptr, 0, 0);
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(BreathChunkTest, ANewMarkIsOneGlyphWideAndKeepsTheSimpleRecord)
{
    CBreathChunk breath(7);
    EXPECT_EQ(breath.GetWidth(), 1);
    EXPECT_EQ(breath.GetPlacement(), CBreathChunk::DEFAULT_PLACEMENT);
    EXPECT_EQ(breath.GetToolId(), TOOL_BREATH);
    breath.StorePlacement(0x08800400);
    const std::unique_ptr<CBreathChunk> pRead = scoretest::ReadBack(breath);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetPlacement(), 0x08800400);
    // Comparing the bodies as well catches written fields that the placement getter does not show.
    EXPECT_EQ(scoretest::RecordBody(*pRead), scoretest::RecordBody(breath));
}

TEST_F(BreathChunkTest, AcceptsItsRemovalPropertiesAndSelection)
{
    struct Case {
        DWORD dwFlags;
        int nTool;
        DWORD dwModifiers;
        BOOL bAccepted;
    };
    // The answer depends on all the arguments together: 0x40 takes the breath tool or tool 0 but
    // not TOOL_FINE, while 0x10 is accepted only with 0x10000 beside it and tool 0.
    const Case cases[] = {
        {0, 0, 1, TRUE},          {0x40, TOOL_BREATH, 0, TRUE}, {0x40, 0, 0, TRUE},
        {0x40, TOOL_FINE, 0, FALSE}, {0x100, 5, 0, TRUE},       {0x10 | 0x10000, 0, 0, TRUE},
        {0x10, 0, 0, FALSE},      {0x10 | 0x10000, TOOL_BREATH, 0, FALSE},
    };
    CBreathChunk breath(7);
    for (const Case& c : cases)
        EXPECT_EQ(breath.AcceptsTool(nullptr, c.dwFlags, c.nTool, c.dwModifiers), c.bAccepted)
            << std::hex << c.dwFlags << " " << std::dec << c.nTool;
}

} // namespace
} // namespace tv
