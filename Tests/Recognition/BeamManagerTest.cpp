// The beam manager over drawn snippets: the records its Sort makes from the
// stems' end beams, the numbers it keeps right as note groups come and go,
// and the beams it emits through the real page score builder.

#include "BeamTestPage.h"
#include "BuilderSymbolPage.h"
#include "PageScoreListing.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Score/BeamChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// The drawn staff's top line (lines 600 .. 680, as on the builder's symbol
// page) and the row of a head at the pitch.
constexpr int BEAM_STAFF_TOP = 600;
int BeamHeadRow(int pitch)
{
    return BEAM_STAFF_TOP + 10 * (136 - pitch);
}

// An up-stem eighth drawn at x: its head at the pitch left of the stem and
// the stem from row top down to the head.
struct TDrawnUpStem {
    int x;
    int top;
    int pitch;
};

void DrawUpStem(StaffPage& page, const TDrawnUpStem& stem)
{
    const int y = BeamHeadRow(stem.pitch);
    page.Stem(stem.x, stem.top, y + 2);
    page.Oval(stem.x - 11, y, 11, 8, true);
}

// A snippet of up stems and beams on one staff, each stem a note group with
// its end beams traced as the stem finder leaves them.
class BeamSnippet {
public:
    BeamSnippet(std::vector<TDrawnUpStem> stems, const std::function<void(StaffPage&)>& beams, int width = 2400)
        : m_stems(std::move(stems)),
          page({BEAM_STAFF_TOP},
               [&](StaffPage& p) {
                   for (const TDrawnUpStem& stem : m_stems)
                       DrawUpStem(p, stem);
                   beams(p);
               },
               20, width, 1000)
    {
        // The staff keeps its groups right to left.
        for (auto it = m_stems.rbegin(); it != m_stems.rend(); ++it)
            page.AddGroup(0, CRect(it->x, it->top, it->x + 2, BeamHeadRow(it->pitch) + 2));
        Data().FindStemBeams(true);
    }

    CLocMgrSet& Set() { return page.Set(); }
    CLocStaveData& Data() { return *Set().GetStaveData(0); }
    CLocMgrBeam& Beams() { return Set().m_beam; }
    // The note-group numbers of record k, as (staff, group, end) triples.
    std::vector<std::vector<int>> Entries(int k)
    {
        std::vector<std::vector<int>> entries;
        const CLocBeamPage& record = Beams().GetPage(k);
        for (int i = 0; i < record.stemCount; ++i)
            entries.push_back({record.stems[i].staff, record.stems[i].stem, record.stems[i].side});
        return entries;
    }

private:
    std::vector<TDrawnUpStem> m_stems;

public:
    BeamTestPage page;
};

TEST(BeamManager, ContinuingSegmentsBecomeOneRecordWithBothGroups)
{
    BeamSnippet snippet({{400, 560, 130}, {470, 560, 129}},
                        [](StaffPage& p) { p.Beam(400, 560, 472, 560, 8); });
    snippet.Beams().Sort();
    ASSERT_EQ(snippet.Beams().GetPageCount(), 1);
    EXPECT_EQ(snippet.Entries(0).size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const TStemEnd& end = snippet.Data().stems[i].ends[CLocStem::endUpper];
        SCOPED_TRACE(i);
        EXPECT_EQ(end.leftBeams + end.rightBeams, 1);
    }
    POINT left{};
    POINT right{};
    EXPECT_EQ(snippet.Beams().GetLeftEnd(0, left), 0);
    EXPECT_EQ(snippet.Beams().GetRightEnd(0, right), 0);
    EXPECT_EQ(snippet.Beams().GetLeftEnd(1, left), -1);
    EXPECT_NEAR(left.y, 560, 2);
    EXPECT_NEAR(right.y, 560, 2);
    EXPECT_LE(left.x, 402);
    EXPECT_GE(right.x, 470);
}

// Three eighths under one beam at x 400, 470 and 540, and a pair of its own
// further right at 900 and 970.
BeamSnippet BeamThreeAndTwo()
{
    return BeamSnippet({{400, 560, 130}, {470, 560, 129}, {540, 560, 131}, {900, 560, 130}, {970, 560, 130}},
                       [](StaffPage& p) {
                           p.Beam(400, 560, 542, 560, 8);
                           p.Beam(900, 560, 972, 560, 8);
                       });
}

TEST(BeamManager, RecordsKeepTheOrderOfTheirLeftEnds)
{
    BeamSnippet snippet = BeamThreeAndTwo();
    snippet.Beams().Sort();
    ASSERT_EQ(snippet.Beams().GetPageCount(), 2);
    EXPECT_LT(snippet.Beams().GetPage(0).line.x1, snippet.Beams().GetPage(1).line.x1);
    // The staff keeps its groups right to left: the pair is groups 0 and 1.
    EXPECT_EQ(snippet.Entries(0).size(), 3u);
    for (const std::vector<int>& entry : snippet.Entries(0))
        EXPECT_GE(entry[1], 2);
    for (const std::vector<int>& entry : snippet.Entries(1))
        EXPECT_LE(entry[1], 1);
    EXPECT_THROW(snippet.Beams().GetPage(2), CLocExc_BadNum);
}

TEST(BeamManager, AStemWithABeamOfItsOwnOnlyIsNoRecord)
{
    // A beam stub leaving one stem and reaching no other.
    BeamSnippet snippet({{400, 560, 130}, {700, 560, 130}}, [](StaffPage& p) { p.Beam(400, 560, 450, 560, 8); });
    snippet.Beams().Sort();
    EXPECT_EQ(snippet.Beams().GetPageCount(), 0);
    for (int i = 0; i < 2; ++i) {
        const TStemEnd& end = snippet.Data().stems[i].ends[CLocStem::endUpper];
        EXPECT_EQ(end.leftBeams + end.rightBeams, 0) << i;
    }
}

// The numbers the records keep follow every removal and insertion of a
// note group; a record that loses its last group goes.
TEST(BeamManager, RecordsFollowRemovedAndInsertedGroups)
{
    struct Case {
        const char* name;
        std::function<void(CLocMgrSet&)> change;
        std::vector<std::vector<int>> triple;   // the three-stem record's entries, sorted
        int nRecords;
    };
    // Groups: 0 and 1 the pair, 2 .. 4 the triple (right to left).
    for (const Case& c : {
             Case{"a group of the pair goes", [](CLocMgrSet& set) { set.RemoveStem(0, 0); },
                  {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 2},
             Case{"the pair's two groups go", [](CLocMgrSet& set) {
                      set.RemoveStem(0, 1);
                      set.RemoveStem(0, 0);
                  },
                  {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 1},
             Case{"a group of the triple goes", [](CLocMgrSet& set) { set.RemoveStem(0, 3); },
                  {{0, 2, 0}, {0, 3, 0}}, 2},
             Case{"a group inserted after the pair", [](CLocMgrSet& set) { set.m_beam.ShiftStems(0, 1, true); },
                  {{0, 3, 0}, {0, 4, 0}, {0, 5, 0}}, 2},
             Case{"after the triple's first, upper ends only", [](CLocMgrSet& set) { set.m_beam.ShiftStems(0, 2, true); },
                  {{0, 2, 0}, {0, 4, 0}, {0, 5, 0}}, 2},
             Case{"after the triple's first, every end", [](CLocMgrSet& set) { set.m_beam.ShiftStems(0, 2, false); },
                  {{0, 3, 0}, {0, 4, 0}, {0, 5, 0}}, 2},
             Case{"another staff's group goes", [](CLocMgrSet& set) { set.m_beam.ForgetStem(1, 0); },
                  {{0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, 2},
         }) {
        SCOPED_TRACE(c.name);
        BeamSnippet snippet = BeamThreeAndTwo();
        snippet.Beams().Sort();
        ASSERT_EQ(snippet.Beams().GetPageCount(), 2);
        c.change(snippet.Set());
        ASSERT_EQ(snippet.Beams().GetPageCount(), c.nRecords);
        std::vector<std::vector<int>> entries = snippet.Entries(0);
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, c.triple);
    }
}

// The ink of the drawn page as the eraser left it.
bool IsBeamPageInk(test::DrawnPageRun& run, int x, int y)
{
    const BYTE* pRow = run.PageBits() + size_t(run.recognizer.GetBitmap().height - 1 - y) *
                                             PageRowBytes(run.recognizer.GetBitmap().width);
    return (pRow[x >> 3] & (0x80 >> (x & 7))) == 0;
}

TEST(BeamManager, PaintRectsErasesTheBeamBetweenItsStems)
{
    BeamSnippet snippet = BeamThreeAndTwo();
    snippet.Beams().Sort();
    test::DrawnPageRun& run = *snippet.page.run;
    ASSERT_TRUE(IsBeamPageInk(run, 435, 563));
    CPageEraser& eraser = snippet.Set().m_eraser;
    eraser.Setup(&run.info, *run.table, 3);
    snippet.Beams().PaintRects(eraser);
    for (int x : {405, 435, 505, 535, 905, 935, 965}) {
        SCOPED_TRACE(x);
        for (int y = 560; y < 568; ++y)
            EXPECT_FALSE(IsBeamPageInk(run, x, y)) << y;
    }
    // The stems below the beam stay.
    EXPECT_TRUE(IsBeamPageInk(run, 470, 600));
}

TEST(BeamManager, BeamQueriesFindTheRecordsLine)
{
    BeamSnippet snippet = BeamThreeAndTwo();
    snippet.Beams().Sort();
    const CLocMgrSet& set = snippet.Set();
    struct Case {
        CRect rect;
        int nMinLength;
        bool bFound, bOnBeam;
        int nLeft;   // the found record's left end, about
    };
    for (const Case& c : {Case{CRect(430, 556, 450, 570), 0, true, true, 400},
                          Case{CRect(930, 556, 950, 570), 0, true, true, 900},
                          Case{CRect(930, 556, 950, 570), 100, false, false, 0},
                          Case{CRect(430, 556, 450, 570), 100, true, true, 400},
                          Case{CRect(430, 600, 450, 620), 0, false, false, 0},
                          Case{CRect(600, 556, 620, 570), 0, false, false, 0}}) {
        SCOPED_TRACE(c.rect.left * 1000 + c.rect.top);
        CRect rect = c.rect;
        EXPECT_EQ(set.FindBeamAt(rect, c.nMinLength), c.bFound);
        EXPECT_NEAR(rect.left, c.bFound ? c.nLeft : c.rect.left, 2);
        EXPECT_EQ(set.IsOnBeam(c.rect, c.nMinLength), c.bOnBeam);
    }
}

// The estimates become their average only when the staves are of one
// size: each spacing strictly within (5s + 3) / 6 .. (7s + 3) / 6 of the
// other.
TEST(BeamManager, BeamThicknessIsAveragedOverStavesOfOneSize)
{
    struct Case {
        int nSecondSpacing;
        int nFirst, nSecond;   // the estimates after Sort
    };
    for (const Case& c : {Case{20, 8, 8}, Case{22, 8, 8}, Case{24, 6, 10}, Case{23, 6, 10}, Case{17, 6, 10},
                          Case{18, 8, 8}}) {
        SCOPED_TRACE(c.nSecondSpacing);
        BeamTestPage page({200, 500}, {});
        page.run->table->records[1].lineSpacing() = c.nSecondSpacing;
        page.Params(0).beamThickness.Start(6, 2);
        page.Params(1).beamThickness.Start(10, 3);
        page.Set().m_beam.Sort();
        EXPECT_EQ(page.Params(0).beamThickness.mean, c.nFirst);
        EXPECT_EQ(page.Params(1).beamThickness.mean, c.nSecond);
    }
    // A staff of fewer than two samples takes the average without adding to it.
    BeamTestPage page({200, 500}, {});
    page.Params(0).beamThickness.Start(6, 2);
    page.Params(1).beamThickness.Start(12, 1);
    page.Set().m_beam.Sort();
    EXPECT_EQ(page.Params(0).beamThickness.mean, 6);
    EXPECT_EQ(page.Params(1).beamThickness.mean, 6);
}

// Heads as the note pass leaves them: one filled head per group at its
// drawn pitch, left of the up stem.
void GiveBeamGroupsHeads(CLocStaveData& data, const std::vector<int>& pitches)
{
    for (int i = 0; i < data.stemCount; ++i) {
        CLocStem& stem = data.stems[i];
        const int pitch = pitches[static_cast<size_t>(i)];
        CLocNote& note = stem.notes[0];
        note.Reset();
        note.used = note.valid = note.left = note.filledHead = 1;
        note.pitch = pitch;
        const int y = BeamHeadRow(pitch);
        note.headBox = CRect(stem.stemRect.left - 22, y - 8, stem.stemRect.left, y + 9);
        stem.noteCount = 1;
        stem.direction = 0;
        stem.SortNotes();
        stem.UpdateHeadBoxes();
    }
}

// The beams of the builder's staff, each as its stem count.
std::vector<int> EmittedBeams(test::BuilderSymbolPage& page)
{
    std::vector<int> beams;
    for (const auto& pSpanner : page.Measure()->GetStaff()->GetSpanners())
        if (const auto* pBeam = TagCast<CBeamChunkData>(pSpanner.get()))
            beams.push_back(pBeam->GetStemCount());
    return beams;
}

TEST(BeamManager, TransferEmitsEachBeamOnceWithItsGroups)
{
    BeamSnippet snippet = BeamThreeAndTwo();
    snippet.Beams().Sort();
    // Right to left: the pair, then the triple.
    GiveBeamGroupsHeads(snippet.Data(), {130, 130, 131, 129, 130});
    test::BuilderSymbolPage page;
    snippet.Set().TransferToBuilder(&page.Builder(), 0);
    EXPECT_EQ(EmittedBeams(page), (std::vector<int>{3, 2}));
    for (int i = 0; i < snippet.Data().stemCount; ++i)
        EXPECT_EQ(snippet.Data().stems[i].emitted, 1) << i;
    page.Builder().FinishPage();
    const auto listings = test::ListRecognizedPages(page.Score());
    ASSERT_EQ(listings.size(), 1u);
    ASSERT_EQ(listings.begin()->second.size(), 2u);
    EXPECT_EQ(listings.begin()->second[1], "m1 s0: 0:8 G4 | 24:8 F4 | 48:8 A4 | 72:8 G4 | 96:8 G4");
}

TEST(BeamManager, ARecordLeftWithOneGroupGoesOutUnbeamed)
{
    BeamSnippet snippet({{400, 560, 130}, {470, 560, 129}},
                        [](StaffPage& p) { p.Beam(400, 560, 472, 560, 8); });
    snippet.Beams().Sort();
    ASSERT_EQ(snippet.Beams().GetPageCount(), 1);
    GiveBeamGroupsHeads(snippet.Data(), {129, 130});
    // The right group's beam counts went: the record keeps only the left.
    snippet.Data().stems[0].ClearEnd(CLocStem::endUpper);
    test::BuilderSymbolPage page;
    snippet.Set().TransferToBuilder(&page.Builder(), 0);
    EXPECT_EQ(snippet.Beams().GetPageCount(), 0);
    const TStemEnd& left = snippet.Data().stems[1].ends[CLocStem::endUpper];
    EXPECT_EQ(left.leftBeams + left.rightBeams, 0);
    EXPECT_TRUE(EmittedBeams(page).empty());
    page.Builder().FinishPage();
    const auto listings = test::ListRecognizedPages(page.Score());
    ASSERT_EQ(listings.size(), 1u);
    ASSERT_EQ(listings.begin()->second.size(), 2u);
    EXPECT_EQ(listings.begin()->second[1], "m1 s0: 0:4 G4 | 48:4 F4");
}

// A record whose staff the builder does not know is skipped alone; the
// records after it still go out as beams.
TEST(BeamManager, ARecordOnAStaffTheBuilderLacksLeavesTheOthersBeamed)
{
    BeamTestPage twoStaves({BEAM_STAFF_TOP, 800}, [](StaffPage& p) {
        for (const TDrawnUpStem& stem : {TDrawnUpStem{400, 560, 130}, TDrawnUpStem{470, 560, 129},
                                         TDrawnUpStem{900, 560, 130}, TDrawnUpStem{970, 560, 130}})
            DrawUpStem(p, stem);
        p.Beam(400, 560, 472, 560, 8);
        p.Beam(900, 560, 972, 560, 8);
        // The lower staff's pair lies left of both.
        for (int x : {200, 270}) {
            p.Stem(x, 760, 842);
            p.Oval(x - 11, 840, 11, 8, true);
        }
        p.Beam(200, 760, 272, 760, 8);
    }, 20, 2400, 1000);
    const std::vector<int> pitches{130, 130, 129, 130};
    int k = 0;
    for (int x : {970, 900, 470, 400})
        twoStaves.AddGroup(0, CRect(x, 560, x + 2, BeamHeadRow(pitches[k++]) + 2));
    for (int x : {270, 200})
        twoStaves.AddGroup(1, CRect(x, 760, x + 2, 842));
    for (int s = 0; s < 2; ++s)
        twoStaves.Set().GetStaveData(s)->FindStemBeams(true);
    twoStaves.Set().m_beam.Sort();
    GiveBeamGroupsHeads(*twoStaves.Set().GetStaveData(0), pitches);
    ASSERT_EQ(twoStaves.Set().m_beam.GetPageCount(), 3);
    EXPECT_EQ(twoStaves.Set().m_beam.GetPage(0).stems[0].staff, 1);
    test::BuilderSymbolPage page;
    twoStaves.Set().m_beam.Transfer(&page.Builder(), 0);
    EXPECT_EQ(EmittedBeams(page), (std::vector<int>{2, 2}));
}

// The beams of the page's recognised score, each as its stem count, in
// ascending order; with bNetsAnswerNothing every net of the page answers
// nothing.
std::vector<int> RecognizedBeams(const QString& piece, bool bNetsAnswerNothing)
{
    test::ScriptedTextOcrScope text;
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    CPageRecognizer recognizer(&worker.m_context);
    if (bNetsAnswerNothing)
        recognizer.SetNetEngineFactory([pLog = std::make_shared<test::NetEngineLog>()] {
            return std::make_unique<test::ScriptedNetEngine>(pLog);
        });
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    std::vector<int> beams;
    const CSystemManager& systems = *worker.m_score.GetPart(0)->GetSystemManager();
    for (int s = 0; s < systems.GetStaffCount(); ++s)
        for (const auto& pSpanner : systems.GetStaff(s)->GetSpanners())
            if (const auto* pBeam = TagCast<CBeamChunkData>(pSpanner.get()))
                beams.push_back(pBeam->GetStemCount());
    std::sort(beams.begin(), beams.end());
    return beams;
}

// No net decides a beam: on rendered snippets, beams within a staff and
// across a grand staff's two come out once each with all their chords,
// whether the nets answer or not.
TEST(BeamManager, RenderedBeamsComeOutOnceWithAllTheirChords)
{
    struct Case {
        const char* piece;
        std::vector<int> beams;   // the chords of each, ascending
    };
    for (const Case& c : {Case{"pages/snippets/snippet-stem-beams-300", {2, 2, 4, 4}},
                          Case{"pages/snippets/snippet-beams-flags-300", {2, 2}},
                          Case{"pages/snippets/snippet-grand-beams-300", {2, 4, 4, 4, 4, 4}}}) {
        for (bool bNothing : {false, true}) {
            SCOPED_TRACE(std::string(c.piece) + (bNothing ? ", nets answer nothing" : ", trained nets"));
            EXPECT_EQ(RecognizedBeams(QString::fromUtf8(c.piece), bNothing), c.beams);
        }
    }
    // The grand snippet's truth lists the same beams.
    const QJsonObject facts =
        test::ReadPageFacts(TestDataPath(QStringLiteral("pages/snippets/snippet-grand-beams-300.json")));
    std::vector<int> known;
    for (const QJsonValue& beam : facts[QStringLiteral("beams")].toArray())
        known.push_back(beam.toObject()[QStringLiteral("chords")].toInt());
    std::sort(known.begin(), known.end());
    EXPECT_EQ(known, (std::vector<int>{2, 4, 4, 4, 4, 4}));
}

} // namespace
} // namespace tv
