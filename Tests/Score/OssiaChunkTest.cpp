/*
 * Checks an ossia as a spanner between two markers: the views it builds per measure, the snapping
 * and ordering of moved markers, selection, deletion with undo, and its stored record. The fixture
 * creates ossias on a one-staff grid of four measures, recorded only when a manager is passed, and
 * rebuilds their views at once. Views do not follow later changes by themselves in these tests, so
 * RebuildViews is called again after a marker is removed or a deletion undone.
 */
#include "Score/OssiaChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::TestGrid;

class OssiaTest : public testing::Test {
protected:
    COssiaChunkData* Ossia(int nFirst, int nBegin, int nLast, int nEnd, COperationManager* pRecorder = nullptr)
    {
        // A recorded creation needs an open operation around it, so that undo can treat it as one
        // step; without a recorder there is nothing to open or close.
        if (pRecorder != nullptr)
            pRecorder->BeginOperation(44137); // "Insert ossia"
        COssiaChunkData* pOssia =
            COssiaChunkData::Create(pRecorder, grid.Measure(0, nFirst), nBegin, grid.Measure(0, nLast), nEnd);
        if (pRecorder != nullptr)
            pRecorder->EndOperation();
        EXPECT_NE(pOssia, nullptr);
        // The EXPECT above does not stop the helper, so the null check keeps a failed creation
        // from crashing here.
        if (pOssia != nullptr)
            pOssia->RebuildViews();
        return pOssia;
    }
    // The measures of the staff that hold a view of the ossia.
    std::vector<int> MeasuresWithViews(COssiaChunkData& ossia) const
    {
        CScoreObjectList views;
        ossia.CollectViews(views);
        std::vector<int> found;
        // A measure is listed once for each view it holds, so a doubled view would show up as a
        // repeated number.
        for (const CScoreObject* pObject : views)
            for (int k = 0; k < 4; ++k)
                if (const COssiaChunk* pView = TagCast<COssiaChunk>(pObject);
                    pView != nullptr && pView->GetMeasure() == grid.Measure(0, k))
                    found.push_back(k);
        return found;
    }
    // Counts the end markers of spanners of whatever kind in the four measures. The tests place
    // nothing but ossias, so each complete one adds two.
    size_t CountMarkers() const
    {
        size_t n = 0;
        for (int k = 0; k < 4; ++k)
            for (const auto& pChunk : grid.Measure(0, k)->GetChunks())
                n += CLongChunkEnd::MatchesTag(pChunk->GetTag()) ? 1 : 0;
        return n;
    }

    TestGrid grid{1, 4};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(OssiaTest, AnOssiaHasAViewInEveryMeasureItSpans)
{
    // Markers at the measure edges cover their whole measures.
    COssiaChunkData* pOssia = Ossia(0, 0, 2, COssiaChunkData::EDGE_END, &manager);
    ASSERT_NE(pOssia, nullptr);
    EXPECT_EQ(MeasuresWithViews(*pOssia), (std::vector<int>{0, 1, 2}));
    const CLongChunk* pFirst = pOssia->GetFirstView();
    const CLongChunk* pLast = pOssia->GetLastView();
    EXPECT_EQ(pFirst->GetBeginX(), 0);
    EXPECT_EQ(pLast->GetEndX(), grid.Measure(0, 2)->GetLayoutRight());
    // The first view has measures 1 and 2 still after it. The grid's measures are equally wide, so
    // twice the width of measure 1 stands for both.
    EXPECT_EQ(pFirst->GetWidthAfter(), 2 * grid.Measure(0, 1)->GetLayoutRight());
    EXPECT_EQ(pOssia->GetBasePitch(), COssiaChunkData::HANDLE_HEIGHT);
    EXPECT_EQ(pFirst->GetHandleY(), COssiaChunkData::HANDLE_HEIGHT);
    EXPECT_EQ(pFirst->GetToolId(), 0);

    // Markers inside their measures start and end the views there.
    COssiaChunkData* pInner = Ossia(1, 0x2000, 3, 0x4000);
    EXPECT_EQ(MeasuresWithViews(*pInner), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pInner->GetFirstView()->GetBeginX(), pInner->GetBeginMarker()->GetX());
    EXPECT_EQ(pInner->GetLastView()->GetEndX(), pInner->GetEndMarker()->GetX());

    // Without its end marker an ossia shows nothing.
    grid.Measure(0, 3)->RemoveChunk(pInner->GetEndMarker(), TRUE, nullptr);
    pInner->RebuildViews();
    EXPECT_EQ(pInner->GetFirstView(), nullptr);
}

TEST_F(OssiaTest, MovedMarkersSnapToTheEdgesAndKeepTheBeginFirst)
{
    struct Case {
        const char* pszName;
        int nBegin, nEnd;
        int nSnappedBegin, nSnappedEnd;
    };
    // Begin 1000 is close enough to the left edge to become 0, and 2000 is not; on the right 31500
    // snaps and 31000 stays. Markers in the wrong order trade places and move one unit apart:
    // 0x5000 and 0x3000 become 0x2FFF and 0x5001. When both snap to the right edge they meet at
    // one place, and the same step parts them into 0x7FFE and 0x8000.
    const Case cases[] = {
        {"begin near the left edge", 1000, 0x4000, 0, 0x4000},
        {"begin outside the margin", 2000, 0x4000, 2000, 0x4000},
        {"end near the right edge", 0x2000, 31500, 0x2000, COssiaChunkData::EDGE_END},
        {"end outside the margin", 0x2000, 31000, 0x2000, 31000},
        {"begin past the end", 0x5000, 0x3000, 0x2FFF, 0x5001},
        {"both snapped to the right edge", 31200, 31500, 0x7FFE, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        COssiaChunkData* pOssia = Ossia(0, 0x100, 0, 0x200);
        // The positions are set directly on the markers, so nothing is snapped or swapped until
        // OnMarkerMoved runs.
        pOssia->GetBeginMarker()->SetPosition(c.nBegin);
        pOssia->GetEndMarker()->SetPosition(c.nEnd);
        manager.BeginOperation(IDS_DELETE_SYMBOL);
        pOssia->OnMarkerMoved(&manager);
        manager.EndOperation();
        EXPECT_EQ(pOssia->GetBeginMarker()->GetPosition(), c.nSnappedBegin);
        EXPECT_EQ(pOssia->GetEndMarker()->GetPosition(), c.nSnappedEnd);
        // The ossia is taken away so that the next case starts with a measure free of old markers.
        pOssia->Delete(nullptr, 0);
    }
    // Markers in two measures keep their places.
    COssiaChunkData* pOssia = Ossia(0, 0x5000, 1, 0x3000);
    pOssia->OnMarkerMoved(nullptr);
    EXPECT_EQ(pOssia->GetBeginMarker()->GetPosition(), 0x5000);
    EXPECT_EQ(pOssia->GetEndMarker()->GetPosition(), 0x3000);
}

TEST_F(OssiaTest, OnlyARectangleSelectionPicksAnOssia)
{
    COssiaChunkData* pOssia = Ossia(0, 0, 0, COssiaChunkData::EDGE_END);
    auto* pView = static_cast<COssiaChunk*>(pOssia->GetFirstView());
    ASSERT_NE(pView, nullptr);
    struct Case {
        DWORD dwFlags;
        DWORD dwMode;
        BOOL bPicked;
    };
    // Flag 0x100 is needed, and mode 1 refuses it even then. A further 0x40 with mode 2 does no
    // harm, but 0x40 alone does not pick the ossia.
    for (const Case& c : {Case{0x100, 0, TRUE}, Case{0x100 | 0x40, 2, TRUE}, Case{0x100, 1, FALSE},
                          Case{0x40, 0, FALSE}, Case{0x10010, 0, FALSE}, Case{0x400, 0, FALSE}}) {
        SCOPED_TRACE(c.dwFlags);
        EXPECT_EQ(pView->AcceptsTool(nullptr, c.dwFlags, 0, c.dwMode), c.bPicked);
    }
    // Selecting one view marks the ossia as a whole, since the state is asked of the shared data.
    pView->Select();
    EXPECT_TRUE(pOssia->IsSelected());
}

TEST_F(OssiaTest, DeletingWithAndWithoutAHistoryTakesTheMarkersAlong)
{
    COssiaChunkData* pOssia = Ossia(0, 0, 1, COssiaChunkData::EDGE_END, &manager);
    const int nId = pOssia->GetObjectId();
    manager.BeginOperation(IDS_DELETE_SYMBOL);
    // Deleting through a single view removes the whole ossia with both markers, not just that
    // measure's part.
    EXPECT_TRUE(pOssia->GetLastView()->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(CountMarkers(), 0u);
    ASSERT_EQ(history.Undo(), 1);
    // Looked up again by id, because the old pointer need not be valid after a deletion and its
    // undo.
    pOssia = TagCast<COssiaChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pOssia, nullptr);
    EXPECT_EQ(CountMarkers(), 2u);
    pOssia->RebuildViews();
    EXPECT_EQ(MeasuresWithViews(*pOssia), (std::vector<int>{0, 1}));

    // Nothing would apply recorded marker deletions: they go at once.
    COperationManager direct{&document, nullptr, &grid.counter};
    EXPECT_TRUE(pOssia->Delete(&direct, 0));
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(CountMarkers(), 0u);
}

TEST_F(OssiaTest, TheRecordIsTheSharedPartAlone)
{
    COssiaChunkData* pOssia = Ossia(0, 0, 1, COssiaChunkData::EDGE_END);
    // Hidden is set so that the copy has a value to show that differs from an ossia just made.
    COpHideLongChunk::Change(nullptr, pOssia, TRUE);
    CZuzWriter writer{CString()};
    pOssia->WriteRecord(writer);
    // The writer's buffer starts with the record's frame, which is cut off because ReadRecord is
    // given the body alone.
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    // The body has exactly the size of the common spanner part, so the ossia adds no fields of its
    // own.
    ASSERT_EQ(body.size(), size_t{CLongChunkData::BASE_BODY_SIZE});
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(COssiaChunkData::TAG, 9, body);
    const auto* pCopy = TagCast<COssiaChunkData>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->IsHidden());
    // A record read by itself has no measures to find its markers in, so they are compared as the
    // stored ids, begin before end.
    EXPECT_EQ(pRead->GetReferenceLists()[CLongChunkData::MARKER_ID_LIST],
              (std::vector<int>{pOssia->GetBeginMarker()->GetObjectId(), pOssia->GetEndMarker()->GetObjectId()}));
}

} // namespace
} // namespace tv
