#include "../Layout/RecordingPaintContext.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/NoteChunk.h"
#include "DrawingTestContext.h"
#include "Score/RestChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/VisitingVe.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::DrawingFixture;
using test::PaintRecord;

// Chunks built in code, drawn through their items at x 1000 on a staff of
// spacing 20 at zoom 100.
class ChunkDrawing : public DrawingFixture, public ::testing::Test {
protected:
    ChunkDrawing() { item.SetItem(nullptr, 1000, 0, 1040, 0, 1000); }

    std::vector<std::pair<QString, QPointF>> Glyphs() const
    {
        std::vector<std::pair<QString, QPointF>> glyphs;
        for (const PaintRecord& r : Of(PaintRecord::Text))
            glyphs.push_back({r.text, TextPoint(r)});
        return glyphs;
    }

    CDisplayItem item;
};

TEST_F(ChunkDrawing, RestDotStandsOffTheRestByItsValue)
{
    // Head width 22: a half rest is 44 wide and its dot three quarters of a
    // spacing further; a code-7 rest (33 wide) has its dot at its edge,
    // three steps higher.
    struct Case {
        int nCode;
        int xDot;
        int nStepsUp;
    };
    for (const Case& c : {Case{3, 1059, 1}, Case{7, 1033, 4}, Case{5, 1000 + 22 + 10, 1}}) {
        SCOPED_TRACE(c.nCode);
        CRestChunk rest(1, c.nCode, 1);
        device.Clear();
        rest.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        const auto drawn = Glyphs();
        ASSERT_EQ(drawn.size(), 2u);
        device.Clear();
        context.DrawDot(c.xDot, context.StepToY(PITCH_MIDDLE_LINE + c.nStepsUp));
        EXPECT_EQ(drawn[1], Glyphs()[0]);
    }
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

// The one display item the stems of these tests are laid out at.
class LedgerItemPool : public IDisplayItemPool {
public:
    explicit LedgerItemPool(CDisplayItem& item) : m_item(item) {}
    int NewItem(CChunk*, int, int, int, int, int) override { return 0; }
    CDisplayItem* GetItem(int) override { return &m_item; }
    CLayoutStaffRow* GetItemRow(int) override { return nullptr; }
    void ClearItemChunk(int) override {}
    void WithdrawFromRow(int) override {}
    void PushFreeSlot(int) override {}

private:
    CDisplayItem& m_item;
};

TEST_F(ChunkDrawing, StemDrawnWholeDrawsItsHeadsAndStemAndLeavesTheLedgerLinesToItsStaff)
{
    // A quarter two ledger lines below the staff, stem up three spaces.
    LedgerItemPool pool(item);
    CStemChunk stem(1, 4, 0);
    stem.StoreStemLength(7 * 256);
    stem.CreateHead(2)->SetPitchLinked(PITCH_MIDDLE_LINE - 8, FALSE);
    stem.Draw(context, &item, CPaintContext::COLOR_FULL, 1);
    auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 1u);
    // The stem from the tip (step 0x8003, y 150) down to the head (y 220), 60 wide.
    EXPECT_EQ(rects[0].rect, QRect(970, 150, 60, 70));
    ASSERT_EQ(Of(PaintRecord::Text).size(), 1u);
    EXPECT_EQ(dc.GetTextColor(), 0u);
    // In a row's pass the head draws at its own item.
    device.Clear();
    stem.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_EQ(Rectangles().size(), 1u);
    EXPECT_TRUE(Of(PaintRecord::Text).empty());

    // Not laid out: no lines.
    device.Clear();
    stem.DrawLedgerLines(context, 0);
    EXPECT_TRUE(Rectangles().empty());
    stem.AddDisplayItem(&pool, 0);
    stem.DrawLedgerLines(context, 0);
    // Ledger lines at y 200 and 220, the head left of the up stem.
    rects = Rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect.center().y(), 200);
    EXPECT_EQ(rects[1].rect.center().y(), 200 + 20);
    EXPECT_EQ(rects[0].rect.left(), 1000 - 30);
}

TEST_F(ChunkDrawing, CrossStaffHeadsGetTheirLedgerLinesOnTheirOwnStaff)
{
    // Two lines above the staff above: drawn where that staff's measure
    // draws the host's stand-in, nowhere on the host's own staff.
    LedgerItemPool pool(item);
    CVerticalEventChunk host(1);
    auto pStem = std::make_unique<CStemChunk>(2, 4, 0);
    pStem->CreateHead(3)->SetPitchLinked(MakePitchPosition(PITCH_MIDDLE_LINE + 8, PITCH_SELECTOR_ABOVE), FALSE);
    pStem->AddDisplayItem(&pool, 0);
    int nSlot = 0;
    ASSERT_TRUE(host.AcceptVoiceChunk(pStem.get(), nSlot));
    pStem.release();
    CVisitingVe above(4, &host, PITCH_SELECTOR_ABOVE);
    CVisitingVe below(5, &host, PITCH_SELECTOR_BELOW);

    host.DrawLedgerLines(context, 0);
    below.DrawLedgerLines(context, 0);
    EXPECT_TRUE(Rectangles().empty());
    above.DrawLedgerLines(context, 0);
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect.center().y(), 100 - 20);
    EXPECT_EQ(rects[1].rect.center().y(), 100 - 40);

    // The head's dot goes beside it, on its staff.
    device.Clear();
    context.SetCurrentStaff(test::DrawingRowKey(1));
    host.GetVoiceChunk(0)->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
    host.GetVoiceChunk(0)->Draw(context, &item, CPaintContext::COLOR_FULL, 1);
    const auto glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    context.SetCurrentStaff(test::DrawingRowKey(0));
    device.Clear();
    context.DrawDot(1000, context.StepToY(PITCH_MIDDLE_LINE + 9));
    EXPECT_EQ(glyphs[1].second.y(), Glyphs()[0].second.y());

    // A stand-in whose host is gone draws nothing.
    device.Clear();
    CVisitingVe orphan(6, nullptr, PITCH_SELECTOR_ABOVE);
    orphan.DrawLedgerLines(context, 0);
    EXPECT_TRUE(Rectangles().empty());
}

TEST_F(ChunkDrawing, StemsAndRestsTakeTheColourOfTheirVoiceSlot)
{
    // Voice numbers count from 1 while the colour roles follow the slots.
    layouttest::CRecordingPaintContext recording;
    CStemChunk stem(1, 4, 0);
    stem.CreateHead(2)->SetPitchLinked(PITCH_MIDDLE_LINE, FALSE);
    stem.SetVoiceSlot(0);
    stem.SetVoiceNumber(nullptr, 1);
    CRestChunk rest(2, 4, 1);
    rest.SetVoiceSlot(2);
    rest.SetVoiceNumber(nullptr, 3);
    stem.Draw(recording, &item, 0, 1);
    rest.Draw(recording, &item, 0, 0);
    const auto pushes = recording.CallsStartingWith("PushColor");
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[0], "PushColor 0 0");
    EXPECT_EQ(pushes[1], "PushColor 0 0");
    EXPECT_EQ(pushes[2], "PushColor 0 2");
}

} // namespace
} // namespace tv
