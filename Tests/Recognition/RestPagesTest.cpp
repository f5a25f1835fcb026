// The rests of the generated rest pages, cut into boxes by the symbol box
// router and offered to the rest classifier, against the rests the facts
// count per system; and the router's swallowing of a hooked rest's upper
// hooks.

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RestClassifier.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/SymbolBoxRouter.h"
#include "RecognitionWorkerPage.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace tv {
namespace {

// Per system: rest code → count.
using TRestTally = std::vector<std::map<int, int>>;

// A rest page loaded as the job loads it, with its run lists and a staff
// table of the staves the facts give (one staff a system).
struct RenderedRestPage {
    explicit RenderedRestPage(const QString& name) : loaded(name), table(std::make_unique<TStaffTable>())
    {
        const QJsonObject& facts = loaded.facts;
        const BITMAPINFOHEADER& header = *loaded.info.pBitmapHeader;
        recognizer.SetResolution(facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
        table->staffCount() = static_cast<int>(staves.size());
        for (qsizetype i = 0; i < staves.size(); ++i) {
            const QJsonObject staff = staves[i].toObject();
            const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
            TStaffRecord& r = table->records[i];
            r = TStaffRecord{};
            r.leftX() = staff[QStringLiteral("left")].toInt();
            r.rightX() = staff[QStringLiteral("right")].toInt();
            r.lineSpacing() = static_cast<int>(std::lround(staff[QStringLiteral("spacing")].toDouble()));
            r.knotCount() = STAFF_RECORD_MAX_KNOTS;
            const int known = static_cast<int>(lines[0].toObject()[QStringLiteral("knots")].toArray().size());
            int thickness = 0;
            for (int k = 0; k < STAFF_RECORD_MAX_KNOTS; ++k) {
                TStaffKnot& knot = r.knots[k];
                knot.lineCount() = 5;
                for (int j = 0; j < 5; ++j) {
                    const QJsonArray at = lines[j].toObject()[QStringLiteral("knots")]
                                              .toArray()[k * (known - 1) / (STAFF_RECORD_MAX_KNOTS - 1)]
                                              .toArray();
                    knot.x() = at[0].toInt();
                    knot.lineY(j) = (at[1].toInt() + at[2].toInt()) / 2;
                    thickness = at[2].toInt() - at[1].toInt() + 1;
                }
            }
            r.columnInk() = 5 * thickness;
        }
        for (int i = 0; i < table->staffCount(); ++i)
            recognizer.GetLocMgrs().GetOrCreateStaveData(i)->params.pStaff = &table->records[i];
    }

    // The staff whose middle line lies nearest to the box's middle row.
    int StaffOf(const TSymbolBox& box) const
    {
        const auto distance = [&](int s) {
            const TStaffKnot& knot = table->records[s].knots[0];
            return std::abs((box.top + box.bottom) / 2 - (knot.lineY(0) + knot.lineY(4)) / 2);
        };
        int best = 0;
        for (int s = 1; s < table->staffCount(); ++s)
            if (distance(s) < distance(best))
                best = s;
        return best;
    }

    TRestTally Truth() const
    {
        TRestTally tally;
        for (const QJsonValue system : loaded.facts[QStringLiteral("rests")].toArray()) {
            std::map<int, int> counts;
            const QJsonObject object = system.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                counts[it.key().toInt()] = it.value().toInt();
            tally.push_back(counts);
        }
        return tally;
    }

    // The boxes Segment cuts, offered to Classify.
    TRestTally Classified(int* pOffered)
    {
        CLocMgrSet& set = recognizer.GetLocMgrs();
        CSymbolBoxRouter router(set.GetRunImage(), nullptr, &loaded.info, table.get(), &set, nullptr);
        router.Segment();
        std::vector<int16_t> profile(recognizer.GetBitmap().width);
        CRestClassifier classifier(&set, set.GetRunImage(), nullptr, &loaded.info, table.get(), profile.data());
        TRestTally tally(table->staffCount());
        *pOffered = router.GetBoxCount();
        for (int i = 0; i < router.GetBoxCount(); ++i) {
            const TSymbolBox& b = router.GetBox(i);
            CRect box(b.left, b.top, b.right, b.bottom);
            int code = 0;
            int confidence = 0;
            const int staff = StaffOf(b);
            if (classifier.Classify(box, staff, &code, &confidence))
                ++tally[staff][code];
        }
        return tally;
    }

    test::LoadedGeneratedPage loaded;
    CPageRecognizer recognizer;
    std::unique_ptr<TStaffTable> table;
};

// Found, missed and taken wrongly, summed over the systems.
struct TRestPageScore {
    int found = 0;
    int missed = 0;
    int wrong = 0;
};

TRestPageScore CompareRestTally(const TRestTally& truth, const TRestTally& got)
{
    TRestPageScore score;
    for (size_t s = 0; s < truth.size(); ++s) {
        std::map<int, int> want = truth[s];
        for (const auto& [code, n] : s < got.size() ? got[s] : std::map<int, int>{}) {
            const int hit = std::min(n, want[code]);
            score.found += hit;
            score.wrong += n - hit;
            want[code] -= hit;
        }
        for (const auto& [code, n] : want)
            score.missed += n;
    }
    return score;
}

TEST(RestPages, SegmentedBoxesGiveEveryRestItsCode)
{
    struct Case {
        const char* name;
        int minFound;   // of 55
        int maxWrong;
    };
    // Straight pages at 300 and 200 dpi are read in full, the clef and the
    // time signature taken for no rest. At 150 dpi (spacing 10) and on
    // turned pages some rests go astray; the floors hold what is read now.
    const Case cases[] = {
        {"rests-300", 55, 0},         {"rests-200", 55, 0},         {"rests-150", 43, 12},
        {"rests-300-rot+0.5", 52, 0}, {"rests-300-rot-0.5", 52, 1}, {"rests-300-rot+1", 52, 0},
        {"rests-300-rot-1", 54, 1},
    };
    for (const Case& c : cases) {
        RenderedRestPage page(QString::fromLatin1(c.name));
        int offered = 0;
        const TRestPageScore score = CompareRestTally(page.Truth(), page.Classified(&offered));
        std::printf("%-20s boxes %4d  found %2d  missed %2d  wrong %2d\n", c.name, offered, score.found, score.missed,
                    score.wrong);
        EXPECT_GE(score.found, c.minFound) << c.name;
        EXPECT_LE(score.wrong, c.maxWrong) << c.name;
        EXPECT_EQ(score.found + score.missed, 55) << c.name;
    }
}

// A hooked rest found from a box that holds only its lower hooks swallows
// the box of its upper hooks above it, one box at a time, while the union
// is still a rest: the thirty-second rest of the first system (its ink in
// 1546 .. 1578 × 369 .. 447) cut below its second hook, whose lower part
// alone reads as an eighth rest.
TEST(RestPages, AHookedRestSwallowsTheBoxOfItsUpperHooks)
{
    struct Case {
        const char* name;
        std::vector<TShortRect> boxes;
        CRect rest;
        int code;
        int left;   // boxes nothing took
    };
    const auto rect = [](int left, int top, int right, int bottom) {
        TShortRect r;
        SetShortRect(r, left, top, right, bottom);
        return r;
    };
    const TShortRect lower = rect(1546, 405, 1579, 448);
    const Case cases[] = {
        {"the upper hooks above",
         {lower, rect(1546, 369, 1579, 404)},
         CRect(1546, 369, 1579, 448),
         restCodeThreeHooks,
         0},
        {"nothing above", {lower}, CRect(1546, 410, 1569, 448), restCodeOneHook, 0},
        {"the box above reaches more than half the rest's width further right",
         {lower, rect(1546, 369, 1581, 404)},
         CRect(1546, 410, 1569, 448),
         restCodeOneHook,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderedRestPage page(QStringLiteral("rests-300"));
        CLocMgrSet& set = page.recognizer.GetLocMgrs();
        CSymbolBoxRouter router(set.GetRunImage(), nullptr, &page.loaded.info, page.table.get(), &set, nullptr);
        router.SetOptions(CSymbolBoxRouter::routeRests | CSymbolBoxRouter::mergePairs);
        for (const TShortRect& box : c.boxes)
            router.AddBox(box, false);
        router.RouteBoxes(nullptr);
        ASSERT_EQ(set.m_rest.GetCount(), 1);
        EXPECT_EQ(set.m_rest.GetAt(0).m_rc, c.rest);
        EXPECT_EQ(set.m_rest.GetAt(0).m_value, c.code);
        EXPECT_EQ(router.GetBoxCount(), c.left);
    }
}

} // namespace
} // namespace tv
