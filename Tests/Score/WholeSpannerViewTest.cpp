#include "Score/ViewedSpannerData.h"

#include "Score/AccelerandoChunk.h"
#include "Score/OssiaChunk.h"
#include "ScoreTestModel.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using scoretest::TestGrid;

// A kind whose views stand for the whole spanner, and what its views
// answer once the spanner was given voice 2 and base pitch
// WHOLE_SPANNER_PITCH: kinds without a voice keep -1, kinds without a base
// pitch of their own answer their fixed one.
struct WholeSpannerKind {
    const char* pszName;
    LONG tag;
    int nParam;
    int nVoice;
    int nHandleY;
};

constexpr int WHOLE_SPANNER_PITCH = 0x08802000;

const WholeSpannerKind WHOLE_SPANNER_KINDS[] = {
    {"accelerando", TAG_ACCELERANDO, CAccelerandoChunkData::kindAccelerando, -1, WHOLE_SPANNER_PITCH},
    {"ottava", TAG_OTTAVA, 5, 2, WHOLE_SPANNER_PITCH},
    {"crescendo line", TAG_CRESCENDO, 1, 2, WHOLE_SPANNER_PITCH},
    {"hairpin", TAG_HAIRPIN, 2, 2, WHOLE_SPANNER_PITCH},
    {"ossia", TAG_OSSIA, 0, -1, COssiaChunkData::HANDLE_HEIGHT},
    {"slur", TAG_SLUR, 0, 2, 0},
    {"trill", TAG_TRILL, 0, 2, WHOLE_SPANNER_PITCH},
    {"tuplet", TAG_TUPLET, 0, 2, 0},
};

std::vector<CLongChunk*> WholeSpannerViews(CLongChunkData& spanner)
{
    CScoreObjectList objects;
    spanner.CollectViews(objects);
    std::vector<CLongChunk*> views;
    for (CScoreObject* pObject : objects)
        views.push_back(TagCast<CLongChunk>(pObject));
    return views;
}

TEST(WholeSpannerViewTest, EveryViewAnswersForTheWholeSpannerAndLeavesItsListWhenDestroyed)
{
    for (const WholeSpannerKind& kind : WHOLE_SPANNER_KINDS) {
        SCOPED_TRACE(kind.pszName);
        TestGrid grid{1, 3};
        CLongChunkData* pSpanner = CreateSpannerWithMarkers(nullptr, kind.tag, grid.Measure(0, 0), 0x1000,
                                                            grid.Measure(0, 2), 0x6000, kind.nParam);
        ASSERT_NE(pSpanner, nullptr);
        pSpanner->RebuildViews();
        const std::vector<CLongChunk*> views = WholeSpannerViews(*pSpanner);
        ASSERT_EQ(views.size(), 3u);
        for (const CLongChunk* pView : views)
            ASSERT_NE(pView, nullptr);

        // Selecting one view selects the spanner and so every view; any
        // view deselects them all.
        views[1]->Select();
        EXPECT_TRUE(pSpanner->IsSelected());
        for (const CLongChunk* pView : views)
            EXPECT_TRUE(pView->IsSelected());
        views[2]->Deselect();
        EXPECT_FALSE(pSpanner->IsSelected());
        EXPECT_FALSE(views[0]->IsSelected());

        COpLongChunkVoice::Change(nullptr, pSpanner, 2);
        COpLongChunkBasePitchEx::Change(nullptr, pSpanner, WHOLE_SPANNER_PITCH);
        for (const CLongChunk* pView : views) {
            EXPECT_EQ(pView->GetVoice(), kind.nVoice);
            EXPECT_EQ(pView->GetHandleY(), kind.nHandleY);
        }

        // A view destroyed with its measure's chunk leaves the list, so
        // the spanner never reaches it again.
        grid.Measure(0, 1)->RemoveChunk(views[1], TRUE, nullptr);
        EXPECT_EQ(WholeSpannerViews(*pSpanner), (std::vector<CLongChunk*>{views[0], views[2]}));
        EXPECT_EQ(pSpanner->GetFirstView(), views[0]);
        EXPECT_EQ(pSpanner->GetLastView(), views[2]);
        DeleteLongChunkDirectly(pSpanner);
    }
}

} // namespace
} // namespace tv
