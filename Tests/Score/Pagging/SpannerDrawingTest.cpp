// Spanner views drawn through their items at zoom 100 on a row of spacing
// 20: what each view of an ottava line and a two-note tremolo asks of the
// device.

#include "../../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/All8Chunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Pagging/DrawingTestContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

// The glyphs and polygons of a drawing, where they land.
std::vector<std::pair<QString, QPolygonF>> ArpeggioShapes(const test::RecordingPaintDevice& device)
{
    std::vector<std::pair<QString, QPolygonF>> shapes;
    for (const PaintRecord& r : device.Records()) {
        if (r.kind == PaintRecord::Text)
            shapes.push_back({r.text, QPolygonF({test::DrawingFixture::TextPoint(r)})});
        else if (r.kind == PaintRecord::Polygon)
            shapes.push_back({QString(), r.points});
    }
    return shapes;
}

class SpannerDrawing : public test::DrawingFixture, public ::testing::Test {
protected:
    // Every view of the spanner drawn with its item at its begin x.
    void DrawViews(CLongChunkData& spanner)
    {
        CScoreObjectList views;
        spanner.CollectViews(views);
        for (CScoreObject* pObject : views) {
            auto* pView = static_cast<CLongChunk*>(pObject);
            CDisplayItem item;
            item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
            pView->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        }
    }
    CStemChunk* Stem(int nSystem, int nPosition)
    {
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {scoretest::HALF});
        scoretest::AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 4);
        return static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
    }

    scoretest::TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(SpannerDrawing, AnOttavaShowsItsTextOnceAndADashedLineWithAHookToTheStaff)
{
    auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG, grid.Measure(0, 0),
                                                                     0x2000, grid.Measure(0, 1), 0x4000,
                                                                     CAll8ChunkData::KIND_ALTA));
    pOttava->RebuildViews();
    DrawViews(*pOttava);
    const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("8va"));
    // Per view a dashed line at the height and, where the line ends, a
    // solid hook one step down toward the staff.
    // The device takes pixel centres: half a unit on.
    const double y = context.PositionToY(pOttava->GetBasePitch()) + 0.5;
    const double yHook = context.PositionToY(pOttava->GetBasePitch() - 256) + 0.5;
    int nHooks = 0;
    int nDashed = 0;
    for (const PaintRecord& line : Of(PaintRecord::Line)) {
        EXPECT_TRUE(line.clipped);
        if (line.pen.style() == Qt::SolidLine) {
            ++nHooks;
            EXPECT_EQ(line.points[0].y(), y);
            EXPECT_EQ(line.points[1].y(), yHook);
        } else {
            ++nDashed;
            EXPECT_EQ(line.points[0].y(), y);
        }
    }
    EXPECT_EQ(nHooks, 2);
    EXPECT_EQ(nDashed, 2);
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

TEST_F(SpannerDrawing, ATremoloDrawsItsStrokesBetweenTheStems)
{
    CStemChunk* pFirst = Stem(0, 0x1000);
    Stem(0, 0x4000);
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1 + 2);
    ASSERT_NE(pTremolo, nullptr);
    pTremolo->LayoutViews();
    EXPECT_EQ(pTremolo->GetLength(), 0x3000 * 8000 / 0x8000);
    EXPECT_EQ(pTremolo->GetFirstEnd(), pFirst->GetTopY(TRUE));
    DrawViews(*pTremolo);
    EXPECT_EQ(Of(PaintRecord::Polygon).size(), 3u);
}

TEST_F(SpannerDrawing, AnArpeggioLineRunsAcrossStavesAndLeavesTheCurrentStaff)
{
    // A third row of spacing 10: top line at 460, bottom line at 500.
    context.AddStaffRow(2, test::DrawingRowKey(2), 0, 100, 10, 0, 3, FALSE, FALSE, FALSE, TRUE, FALSE, {}, 0x8008,
                        0x8000);
    context.SetCurrentStaff(test::DrawingRowKey(0));
    const int nTopLine = (CPaintContext::STEP_CURRENT_STAFF | 0x8008) << 8;
    const int nBottomLine = (CPaintContext::STEP_CURRENT_STAFF | 0x8000) << 8;
    context.DrawArpeggioLine(1000, test::DrawingRowKey(1), nTopLine, test::DrawingRowKey(2), nBottomLine, TRUE);
    const auto drawn = ArpeggioShapes(device);
    EXPECT_EQ(context.GetCurrentStaffKey(), test::DrawingRowKey(0));
    EXPECT_EQ(context.GetStaffTopY(), TOP);
    // The wave is sized by the staff where the line begins (spacing 20).
    EXPECT_EQ(context.GetLineSpacing(), SPACING);

    device.Clear();
    context.Prepare(&dc, SPACING, context.GetPaintTextSpacing(), context.GetZoom());
    context.DrawArpeggio(1000, 280, 500, TRUE);
    const auto expected = ArpeggioShapes(device);
    ASSERT_GT(expected.size(), 3u);
    EXPECT_TRUE(expected.back().first.isEmpty()) << "the arrowhead";
    EXPECT_EQ(drawn, expected);
}

TEST_F(SpannerDrawing, AnArpeggioChainIsDrawnOnceByItsLastMember)
{
    // The pool outlives the chunks, which withdraw their items.
    CDisplayItemPool pool;
    CArpeggioChunk upper(1, 0);
    CArpeggioChunk lower(2, CArpeggioChunk::KIND_ARROW);
    upper.SetNext(&lower, TRUE);
    // Items reach one step beyond the ends: above the upper staff's top
    // line, below the lower staff's bottom line.
    const int nAbove = (CPaintContext::STEP_CURRENT_STAFF | 0x8009) << 8;
    const int nBelow = (CPaintContext::STEP_CURRENT_STAFF | 0x7FFF) << 8;
    const int nMiddle = (CPaintContext::STEP_CURRENT_STAFF | 0x8004) << 8;
    CDisplayItem* pUpperItem = pool.GetItem(pool.NewItem(&upper, 960, 990, nMiddle, nAbove, 990));
    CDisplayItem* pLowerItem = pool.GetItem(pool.NewItem(&lower, 960, 990, nBelow, nMiddle, 990));
    pUpperItem->SetRow(const_cast<CLayoutStaffRow*>(test::DrawingRowKey(0)));
    pLowerItem->SetRow(const_cast<CLayoutStaffRow*>(test::DrawingRowKey(1)));

    upper.Draw(context, pUpperItem, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(device.Records().empty()) << "the upper member leaves the line to the last";
    lower.Draw(context, pLowerItem, CPaintContext::COLOR_FULL, 0);
    const auto drawn = ArpeggioShapes(device);

    // A drawing mode asked of the upper member draws the chain through the
    // last one's item.
    device.Clear();
    upper.Draw(context, pUpperItem, CPaintContext::COLOR_FULL, 1);
    EXPECT_EQ(ArpeggioShapes(device), drawn);

    // From y 90 on the upper staff to y 370 on the lower, with the arrow.
    device.Clear();
    context.DrawArpeggioLine(990, test::DrawingRowKey(0), nAbove, test::DrawingRowKey(1), nBelow, TRUE);
    EXPECT_EQ(context.PositionToY(nAbove), TOP - SPACING / 2);
    EXPECT_EQ(drawn, ArpeggioShapes(device));
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

} // namespace
} // namespace tv
