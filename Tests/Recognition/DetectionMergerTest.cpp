// The neural-net detection merge: staff-line runs, candidates grown to
// their ink components, the text and size filters, the net's answers and
// the placing of rests, pedal marks and accidentals; on drawn pages with a
// net double, and on the engraved dynamics page with the program's nets.

#include "DrawnPage.h"
#include "Recognition/DetectionMerger.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/ocr/TextOcr.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedTextOcr.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace tv::test {
namespace {

// Answers the musical-symbols net's question for a box with the label and
// confidence scripted for it, nothing for any other; counts the questions.
class MergeNetDouble : public ordivo::Ordivo {
public:
    void Script(const TBox& box, int nLabel, float confidence = 1.0f) { m_answers[Key(box)] = {nLabel, confidence}; }
    std::shared_ptr<ordivo::SymbolData> RecognizeMusicalSymbol(const TBox& box) override
    {
        ++questions[Key(box)];
        auto pAnswer = std::make_shared<ordivo::SymbolData>();
        const auto found = m_answers.find(Key(box));
        if (found != m_answers.end()) {
            pAnswer->box = box;
            pAnswer->label = found->second.first;
            pAnswer->confidence = found->second.second;
        }
        return pAnswer;
    }

    using BoxKey = std::tuple<int, int, int, int>;
    static BoxKey Key(const TBox& box) { return {box.x, box.y, box.width, box.height}; }
    std::map<BoxKey, int> questions;

private:
    std::map<BoxKey, std::pair<int, float>> m_answers;
};

// One level staff of spacing 20, lines 2 pixels thick at rows 100, 120,
// 140, 160 and 180, from x 50 to 950; its block in the set, staff height
// 80. Symbols are drawn before Build.
class MergeDrawnPage {
public:
    MergeDrawnPage() : page(1000, 400) { FillStraightStaff(record, 50, 950, 100, 0); }

    CLocMgrSet& Build()
    {
        page.StraightStaff(record, 50, 950, 100);
        run = std::make_unique<DrawnPageRun>(page);
        CLocStaveData& block = *Set().GetOrCreateStaveData(0);
        block.params.pStaff = &record;
        block.params.staffHeight = 80;
        remaining = MakeEightBitPageCopy(run->recognizer.GetBitmap(), run->PageBits());
        return Set();
    }
    CLocMgrSet& Set() { return run->Set(); }

    StaffPage page;
    TStaffRecord record;
    std::unique_ptr<DrawnPageRun> run;
    std::unique_ptr<ordivo::Image> remaining;
};

bool SameMergeBox(const TBox& a, const TBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::vector<int> DetectionLabels(const std::vector<TDetection>& detections)
{
    std::vector<int> labels;
    for (const TDetection& d : detections)
        labels.push_back(d.label);
    return labels;
}

TEST(DetectionMerger, StaffLineRunsAreTheShortRunsAlongEachLine)
{
    MergeDrawnPage page;
    page.page.Fill(CRect(300, 112, 303, 142));   // a stem through the line at 120, onto the one at 140
    page.page.Fill(CRect(400, 122, 410, 124));   // a dash just under the line at 120
    page.page.Fill(CRect(500, 124, 510, 126));   // and one 2 rows lower
    CLocMgrSet& set = page.Build();
    TStaffLineRuns runs(&set);
    runs.Collect(*set.GetRunImage());
    ASSERT_EQ(runs.m_staves.size(), 1u);
    ASSERT_EQ(runs.m_staves[0].size(), 5u);
    auto runAt = [&](int line, int x) -> const TBox* {
        for (const TBox& r : runs.m_staves[0][line])
            if (r.x == x)
                return &r;
        return nullptr;
    };
    // A plain column of the line: its 2 rows.
    ASSERT_NE(runAt(1, 200), nullptr);
    EXPECT_EQ(runAt(1, 200)->y, 120);
    EXPECT_EQ(runAt(1, 200)->height, 2);
    // Through the stem the run is 30 rows: longer than half a spacing.
    EXPECT_EQ(runAt(1, 301), nullptr);
    EXPECT_EQ(runAt(2, 301), nullptr);
    // A dash touching the line makes one run with it; 4 rows is short.
    ASSERT_NE(runAt(1, 405), nullptr);
    EXPECT_EQ(runAt(1, 405)->height, 4);
    EXPECT_EQ(runAt(1, 505)->height, 2);
    // Runs lie in increasing x, one per column of the line.
    EXPECT_EQ(runs.m_staves[0][0].size(), 900u);
    for (size_t i = 1; i < runs.m_staves[0][0].size(); ++i)
        EXPECT_LT(runs.m_staves[0][0][i - 1].x, runs.m_staves[0][0][i].x);
    std::vector<TBox> found;
    runs.FindOverlapping(TBox{400, 0, 3, 400}, found);
    EXPECT_EQ(found.size(), 15u);   // three columns of five lines
}

// A symbol whose foot the staff-line removal took is grown back to it; two
// candidates in one component become one box, asked of the net once; a
// candidate without ink grows to -1s and is never asked.
TEST(DetectionMerger, CandidatesGrowToTheirComponentAndAreClassifiedOnce)
{
    MergeDrawnPage page;
    StaffPage& p = page.page;
    p.Fill(CRect(300, 112, 320, 114));   // a bar in the space above the line at 120
    p.Fill(CRect(300, 112, 303, 140));   // a stem from it down onto the line at 140
    p.Fill(CRect(305, 142, 320, 146));   // a foot under that line, joined only through it
    CLocMgrSet& set = page.Build();
    TStaffLineRuns runs(&set);
    runs.Collect(*set.GetRunImage());
    MergeNetDouble net;
    const TBox whole{300, 112, 20, 34};
    net.Script(whole, 114);
    TDetectionMerger merger(&net);
    merger.Setup(&runs, page.remaining.get(), &set, nullptr);
    merger.CollectCandidates({TBox{300, 112, 4, 4}, TBox{310, 112, 4, 2}, TBox{600, 300, 10, 10}});
    ASSERT_EQ(merger.m_grown.size(), 2u);
    EXPECT_TRUE(SameMergeBox(merger.m_grown[0], TBox{-1, -1, -1, -1}));
    EXPECT_TRUE(SameMergeBox(merger.m_grown[1], whole));
    ASSERT_EQ(merger.m_wrongSize.size(), 1u);
    ASSERT_EQ(merger.m_toClassify.size(), 1u);
    EXPECT_EQ(net.questions.size(), 1u);
    EXPECT_EQ(net.questions[MergeNetDouble::Key(whole)], 1);
    EXPECT_EQ(DetectionLabels(merger.m_accepted), std::vector<int>{114});

    // Without the collector the candidates go to the filters as they are.
    TDetectionMerger plain(&net);
    plain.Setup(nullptr, page.remaining.get(), &set, nullptr);
    plain.CollectCandidates({TBox{300, 112, 20, 34}, TBox{-5, 100, 20, 20}, TBox{990, 100, 20, 20}});
    EXPECT_EQ(plain.m_insidePage.size(), 1u);
    EXPECT_EQ(plain.m_grown.size(), 1u);
}

// Text lines set boxes aside unless the box lies on a staff; boxes of the
// wrong size never reach the net; confidence 0.5 is enough; an earlier
// merge's decisions are taken again without the net.
TEST(DetectionMerger, TextSizeAndConfidenceDecideWhatIsAccepted)
{
    MergeDrawnPage page;
    CLocMgrSet& set = page.Build();
    ScriptedTextOcr ocr;
    ocr.AddLine({{"Allegro", CRect(590, 250, 700, 290)}});
    ocr.AddLine({{"x", CRect(380, 110, 420, 170)}});
    MergeNetDouble net;
    const TBox text{600, 255, 30, 30};       // wholly inside the text line
    const TBox onStaff{390, 120, 20, 40};    // text over it, but on the staff
    const TBox half{200, 120, 16, 30};
    const TBox under{240, 120, 16, 30};
    const TBox tiny{280, 120, 10, 30};       // not wider than half a spacing
    const TBox tall{320, 40, 16, 200};       // ten spacings high
    net.Script(onStaff, 114);
    net.Script(half, 114, 0.5f);
    net.Script(under, 114, 0.49f);
    net.Script(tiny, 114);
    net.Script(tall, 114);
    TDetectionMerger merger(&net);
    merger.Setup(nullptr, page.remaining.get(), &set, &ocr);
    merger.CollectCandidates({text, onStaff, half, under, tiny, tall});
    EXPECT_EQ(merger.m_textCandidates.size(), 1u);
    EXPECT_EQ(merger.m_wrongSize.size(), 2u);
    // Ungrown candidates keep their order.
    ASSERT_EQ(merger.m_accepted.size(), 2u);
    EXPECT_TRUE(SameMergeBox(merger.m_accepted[0].box, onStaff));
    EXPECT_TRUE(SameMergeBox(merger.m_accepted[1].box, half));
    EXPECT_EQ(merger.m_accepted[1].confidence, 0.5f);
    ASSERT_EQ(merger.m_rejected.size(), 1u);
    EXPECT_TRUE(SameMergeBox(merger.m_rejected[0].box, under));
    EXPECT_EQ(net.questions.size(), 3u);

    TDetectionMerger again(&net);
    again.Setup(nullptr, page.remaining.get(), &set, &ocr);
    again.CollectCandidates({half, under, onStaff}, &merger);
    EXPECT_EQ(again.m_accepted.size(), 2u);
    EXPECT_EQ(again.m_rejected.size(), 1u);
    for (const auto& [box, n] : net.questions)
        EXPECT_EQ(n, 1);
}

// Each label's test on a staff of spacing 20 (lines 100 .. 180).
TEST(DetectionMerger, PlacesRestsAndPedalMarksByTheirLabelsTests)
{
    MergeDrawnPage page;
    CLocMgrSet& set = page.Build();
    struct Case {
        TBox box;
        int nLabel;
        int nKind;   // rest kind; 0 left over
    };
    const Case cases[] = {
        {{400, 120, 16, 12}, 112, 2},   // hangs from the second line
        // Stands on the third, more than a spacing right of the whole
        // rest, which would take it in.
        {{437, 129, 16, 12}, 113, 3},
        {{460, 120, 16, 25}, 112, 0},   // taller than a spacing
        {{490, 120, 12, 12}, 112, 0},   // not wider than high
        {{520, 110, 12, 31}, 114, 4},   // 31 > 1.5 spacings
        {{550, 110, 12, 30}, 114, 0},
        {{580, 89, 12, 31}, 114, 0},    // above the staff widened by half a spacing
        {{610, 110, 12, 31}, 115, 5},
        {{640, 100, 12, 41}, 116, 6},
        {{670, 100, 10, 41}, 117, 7},
        {{700, 100, 10, 41}, 119, 9},
        {{730, 95, 10, 41}, 118, 0},    // not within the staff itself
        {{760, 100, 10, 40}, 118, 0},   // not over 2 spacings
        {{790, 190, 30, 25}, 158, 0},   // pedals are off
        {{820, 190, 30, 25}, 130, 0},   // no placing for the label
    };
    TDetectionMerger merger(nullptr);
    merger.Setup(nullptr, page.remaining.get(), &set, nullptr);
    std::vector<int> leftOver;
    std::vector<std::tuple<CRect, int, int>> rests;   // box, kind, label
    for (const Case& c : cases) {
        merger.m_accepted.push_back({c.box, c.nLabel, 1.0f});
        if (c.nKind == 0)
            leftOver.push_back(c.box.x);
        else
            rests.emplace_back(CRect(c.box.x, c.box.y, c.box.x + c.box.width, c.box.y + c.box.height), c.nKind,
                               c.nLabel);
    }
    page_test::SettingsScope settings;
    settings.SetInternalBool(SETTING_RECOGNIZE_PEDALS, false);
    merger.PlaceDetections();
    std::vector<int> foundLeftOver;
    for (const TDetection& d : merger.m_leftOver)
        foundLeftOver.push_back(d.box.x);
    EXPECT_EQ(foundLeftOver, leftOver);
    std::vector<std::tuple<CRect, int, int>> foundRests;
    for (int i = 0; i < set.m_rest.GetCount(); ++i) {
        const auto& entry = static_cast<const CLocMgrRest::TRestData&>(set.m_rest.GetAt(i));
        EXPECT_EQ(entry.m_staff, 0);
        foundRests.emplace_back(entry.m_rc, entry.m_value, entry.m_kind);
    }
    EXPECT_EQ(foundRests, rests);
    EXPECT_EQ(merger.m_placed.size(), rests.size());
    EXPECT_EQ(set.m_ped.GetCount(), 0);

    // With pedals on: below the staff, smaller than the staff, taller than
    // a spacing.
    settings.SetInternalBool(SETTING_RECOGNIZE_PEDALS, true);
    TDetectionMerger pedals(nullptr);
    pedals.Setup(nullptr, page.remaining.get(), &set, nullptr);
    pedals.m_accepted = {{{790, 190, 30, 25}, 158, 1.0f},
                         {{830, 190, 30, 25}, 159, 1.0f},
                         {{870, 190, 30, 20}, 158, 1.0f},    // not taller than a spacing
                         {{910, 175, 30, 25}, 159, 1.0f},    // starts above the last line
                         {{790, 191, 30, 25}, 158, 1.0f}};   // covered by the first
    pedals.PlaceDetections();
    ASSERT_EQ(set.m_ped.GetCount(), 1);
    EXPECT_EQ(set.m_ped.GetAt(0).m_rc, CRect(790, 190, 820, 215));
    ASSERT_EQ(set.m_star.GetCount(), 1);
    EXPECT_EQ(set.m_star.GetAt(0).m_rc, CRect(830, 190, 860, 215));
    EXPECT_EQ(DetectionLabels(pedals.m_leftOver), (std::vector<int>{158, 159}));
}

// An accidental takes the note at its right edge's anchor when that note
// has none yet and the accidental is wider than half a spacing.
TEST(DetectionMerger, AccidentalsAttachToNotesWithoutOne)
{
    MergeDrawnPage page;
    CLocMgrSet& set = page.Build();
    CLocStaveData& block = *set.GetStaveData(0);
    for (int left : {500, 700}) {
        CLocStem stem(nullptr, true);
        stem.stemRect = CRect(left, 60, left + 2, 145);
        stem.headsBox = CRect(left - 20, 135, left, 145);
        stem.notes[0].pitch = 132;   // the middle line
        stem.noteCount = 1;
        block.InsertStemSorted(stem);
    }
    TDetectionMerger merger(nullptr);
    merger.Setup(nullptr, page.remaining.get(), &set, nullptr);
    merger.m_accepted = {{{455, 131, 12, 19}, 120, 1.0f},    // centre row 140
                         {{440, 131, 12, 19}, 122, 1.0f},    // the same note again
                         {{640, 126, 10, 21}, 124, 1.0f},    // 10 wide: not over half a spacing
                         {{650, 126, 12, 21}, 121, 1.0f}};   // row 126 + 14 = 140
    merger.PlaceDetections();
    CLocNote& first = block.stems[1].notes[0];
    CLocNote& second = block.stems[0].notes[0];
    EXPECT_EQ(first.accidental, 128);
    EXPECT_EQ(first.accBox, CRect(455, 131, 467, 150));
    EXPECT_EQ(second.accidental, 32);
    EXPECT_EQ(second.accBox, CRect(650, 126, 662, 147));
    EXPECT_EQ(DetectionLabels(merger.m_placed), (std::vector<int>{120, 121}));
    EXPECT_EQ(DetectionLabels(merger.m_leftOver), (std::vector<int>{122, 124}));
}

// The rests of the engraved page, which no location pass takes yet, are
// found by the program's musical-symbols net through the merge: each
// becomes a rest of its kind on its staff. The merge runs where the page
// and its run lists still agree, before the erasing.
TEST(DetectionMerger, RestsOfAnEngravedPageAreFoundAgainByTheNet)
{
    SetTextOcrFactory({});
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(QStringLiteral("pages/dynamics/dynamics-300.json")));
    page.LoadImage(TestDataPath(QStringLiteral("pages/dynamics/") + page.facts[QStringLiteral("image")].toString()));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    InvertImage(page.info.pGreyImage);   // as the job's load leaves it
    std::vector<std::pair<std::string, TBox>> rests;
    for (const QJsonValue value : page.facts[QStringLiteral("rests")].toArray()) {
        const QJsonObject rest = value.toObject();
        const QJsonArray b = rest[QStringLiteral("box")].toArray();
        rests.emplace_back(rest[QStringLiteral("rest")].toString().toStdString(),
                           TBox{b[0].toInt(), b[1].toInt(), b[2].toInt() - b[0].toInt() + 1,
                                b[3].toInt() - b[1].toInt() + 1});
    }
    ASSERT_EQ(rests.size(), 4u);
    CPageRecognizer recognizer(&worker.m_context);
    std::vector<std::tuple<int, int, int>> placed;   // left, staff, kind
    recognizer.SetStageObserver([&](int nStage) {
        // Before the erasing, the page and its run lists still agree.
        if (nStage != 12)
            return;
        CLocMgrSet& set = recognizer.GetLocMgrs();
        set.m_rest.RemoveAll();
        const std::unique_ptr<ordivo::Image> pRemaining =
            MakeEightBitPageCopy(recognizer.GetBitmap(), PageBitsOf(*page.info.pBitmapHeader));
        TStaffLineRuns lineRuns(&set);
        lineRuns.Collect(*set.GetRunImage());
        TDetectionMerger merger(set.GetNetEngine());
        merger.Setup(&lineRuns, pRemaining.get(), &set, nullptr);
        std::vector<TBox> candidates;
        for (const auto& [name, box] : rests)
            candidates.push_back(box);
        merger.CollectCandidates(candidates);
        merger.PlaceDetections();
        for (int i = 0; i < set.m_rest.GetCount(); ++i)
            placed.emplace_back(set.m_rest.GetAt(i).m_rc.left, set.m_rest.GetAt(i).m_staff,
                                set.m_rest.GetAt(i).m_value);
    });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    // The eighth rest (label 115), the half rests standing on the middle
    // line (kind 3) and the whole rest hanging from the line above (kind 2).
    const std::vector<std::tuple<int, int, int>> expected = {
        {rests[0].second.x, 2, 5}, {rests[1].second.x, 2, 3}, {rests[2].second.x, 2, 3}, {rests[3].second.x, 2, 2}};
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(rests[0].first, "r8");
    EXPECT_EQ(rests[3].first, "r1");
}

} // namespace
} // namespace tv::test
