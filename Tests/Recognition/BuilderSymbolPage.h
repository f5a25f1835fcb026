#pragma once
// A page of one five-line staff for the builder's symbol operations: 300 ..
// 2300 pixels wide at 300 dpi (one system of 60960 units whose left edge
// lies 9144 units from the page's), lines 600 .. 680, cursor 0 on it.

#include "BuilderPage.h"
#include "PageScoreReadBack.h"
#include "RecognizedScoreIds.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tv::test {

class BuilderSymbolPage : public BuilderPage {
public:
    BuilderSymbolPage()
    {
        AddStaff(300, 2300, 600);
        BuildPage(nullptr, false);
        Builder().SelectStaffByIndex(0, 0);
    }

    CSystem* System(int k) { return Systems().GetSystem(k); }
    CMeasure* Measure(int k = 0) { return System(k)->GetMeasure(0); }
    int Counter() { return Document().GetObjectIdCounter().GetValue(); }
};

// The staff-relative position of page row y on the staff of cursor 0:
// (640 - y) x 25.6 steps from the middle.
inline int StaffPosition(BuilderSymbolPage& page, int y)
{
    return page.Builder().GetCursorStaff(0)->VerticalPosition(y);
}

// Every id the counter gave from nFirst on belongs to exactly one object
// of the page score, and no id twice.
inline void ExpectIdsTakenOnce(BuilderSymbolPage& page, int nFirst)
{
    const std::multiset<int> ids = CollectScoreIds(page.Score());
    ExpectUniqueIds(ids);
    for (int nId = nFirst + 1; nId <= page.Counter(); ++nId)
        EXPECT_EQ(ids.count(nId), 1u) << nId;
}

// The score's objects a file keeps: no spanner views, which a load makes.
inline long CountWrittenObjects(CScore& score)
{
    CScoreObjectList objects;
    score.CollectInto(objects);
    return std::count_if(objects.begin(), objects.end(), [](const CScoreObject* pObject) {
        const auto* pChunk = TagCast<CMeasureChunk>(pObject);
        return pChunk == nullptr || !pChunk->IsCompanion();
    });
}

// Finishes the page, checks the ids taken from nFirst on and reads the
// page score back, which keeps as many objects as it wrote.
inline std::unique_ptr<ReadBackScore> FinishAndReadBack(BuilderSymbolPage& page, int nFirst)
{
    page.Builder().FinishPage();
    ExpectIdsTakenOnce(page, nFirst);
    auto pReadBack = std::make_unique<ReadBackScore>(page.Score());
    EXPECT_EQ(CountWrittenObjects(pReadBack->Score()), CountWrittenObjects(page.Score()));
    return pReadBack;
}

} // namespace tv::test
