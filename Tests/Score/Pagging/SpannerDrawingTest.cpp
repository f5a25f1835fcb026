// Spanner views drawn through their items at zoom 100 on a row of spacing
// 20: what each view of an ottava line and a two-note tremolo asks of the
// device.

#include "../../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/All8Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Pagging/DrawingTestContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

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

} // namespace
} // namespace tv
