// The simple managers' entries emitted through the real builder: rests
// with their dots and fermata on drawn pages (the dot net scripted), the
// rest manager's merging add and fermata zones, the fingering consensus and
// sizes, jumps, measure repeats, multi-measure rests, trills, long pedals,
// guitar chords and grace notes, and a staff the builder does not have.

#include "Mac/MacMFC/TextConversion.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Score/BarlineChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/TextChunk.h"
#include "Score/TrillChunk.h"
#include "Score/VerticalEventChunk.h"
#include "BuilderSymbolPage.h"
#include "DrawnPage.h"
#include "ScriptedNetEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::BuilderSymbolPage;
using test::DrawnPageRun;
using test::NetEngineLog;
using test::ScriptedNetEngine;
using test::StaffPage;

// A set whose dot net can be made to throw at its nth question.
class EmitTestSet : public CLocMgrSet {
public:
    using CLocMgrSet::CLocMgrSet;
    bool IsDotByNet(const CRect& dot, int nSize) override
    {
        if (++nQuestions == nThrowAtQuestion)
            throw CLocExc();
        nLastSize = nSize;
        return CLocMgrSet::IsDotByNet(dot, nSize);
    }

    int nQuestions = 0;
    int nThrowAtQuestion = 0;
    int nLastSize = 0;
};

// One staff drawn as the builder page has it (lines at rows 600 .. 680,
// spacing 20, columns 300 .. 2300), in a set of its own whose dot net
// takes every dot; the builder's cursor 0 on the staff.
class EmitPage {
public:
    static constexpr int TOP = 600;
    static constexpr int S = 20;

    explicit EmitPage(const std::function<void(StaffPage&)>& draw = nullptr)
        : page(2400, 1000), pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        auto scratch = std::make_unique<TStaffTable>();
        page.StraightStaff(scratch->records[0], 300, 2300, TOP, S);
        if (draw)
            draw(page);
        run = std::make_unique<DrawnPageRun>(page);
        *run->table = *scratch;
        run->table->staffCount() = 1;
        ppTable = std::make_unique<TStaffTable*>(run->table.get());
        set = std::make_unique<EmitTestSet>(run->Set().GetRunImage(), ppTable.get(), &run->recognizer);
        set->InitStaveParams(0, &run->table->records[0], &run->recognizer.GetBitmap(), 20, 22, 30);
        engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::confirm);
        set->SetNetEngine(&engine);
    }
    ~EmitPage() { set->SetNetEngine(nullptr); }

    // The rests of the builder's first measure.
    std::vector<CRestChunk*> Rests()
    {
        std::vector<CRestChunk*> rests;
        for (const auto& pChunk : builder.Measure()->GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            for (CDurationChunk* p = pEvent != nullptr ? pEvent->GetNextVoiceChunk(nullptr) : nullptr; p != nullptr;
                 p = pEvent->GetNextVoiceChunk(p))
                if (auto* pRest = TagCast<CRestChunk>(p))
                    rests.push_back(pRest);
        }
        return rests;
    }

    StaffPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    std::unique_ptr<DrawnPageRun> run;
    std::unique_ptr<TStaffTable*> ppTable;
    std::unique_ptr<EmitTestSet> set;
    BuilderSymbolPage builder;
};

// Half a ring of outer radius r, 3 pixels thick, around (cx, cy) with the
// fermata's dot inside: the upper half above a rest, the lower one below.
void DrawFermata(StaffPage& page, int cx, int cy, int r, bool bAbove)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d <= r + 0.5 && d > r - 2.5 && (bAbove ? y <= cy : y >= cy))
                page.Ink(x, y);
        }
    page.RoundDot(cx - 3, bAbove ? cy - 7 : cy + 1, 7);
}

// The rest of these tests: a quarter rest's box at columns 1000 .. 1015
// in the staff; its dots go in the space between rows 622 and 639, its
// fermata arch centred on column 1008 above or below the staff.
const CRect EMIT_REST(1000, 620, 1016, 660);
constexpr int EMIT_FERMATA_X = 1008;
constexpr int EMIT_FERMATA_ABOVE_Y = 570;
constexpr int EMIT_FERMATA_BELOW_Y = 700;

TEST(LocMgrEmits, RestsCarryTheirDotsAndFermata)
{
    struct Case {
        const char* name;
        std::function<void(StaffPage&)> draw;
        int nThrowAt;   // the dot-net question that throws, 0 none
        int nDots;
        int nFermata;
    };
    const auto dots = [](std::initializer_list<int> columns) {
        return [xs = std::vector<int>(columns)](StaffPage& p) {
            for (int x : xs)
                p.RoundDot(x, 627, 7);
        };
    };
    const auto withFermata = [](std::function<void(StaffPage&)> draw, bool bAbove) {
        return [draw, bAbove](StaffPage& p) {
            if (draw)
                draw(p);
            DrawFermata(p, EMIT_FERMATA_X, bAbove ? EMIT_FERMATA_ABOVE_Y : EMIT_FERMATA_BELOW_Y, 15, bAbove);
        };
    };
    const std::vector<Case> cases = {
        {"nothing beside it", nullptr, 0, 0, 0},
        {"one dot", dots({1025}), 0, 1, 0},
        {"two dots", dots({1025, 1039}), 0, 2, 0},
        {"three dots, the fourth not sought", dots({1025, 1039, 1053, 1067}), 0, 3, 0},
        // More than 1.2 line spacings on from the first dot.
        {"a dot too far from the first", dots({1025, 1060}), 0, 1, 0},
        {"a dot and a fermata below", withFermata(dots({1025}), false), 0, 1, 1},
        {"a fermata above is the byte 255", withFermata(nullptr, true), 0, 0, -1},
        // The second dot's question throws: the dots go, the fallback
        // search finds the first one again; the fermata stays.
        {"a search that throws after one dot", withFermata(dots({1025, 1039}), false), 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmitPage page(c.draw);
        page.set->nThrowAtQuestion = c.nThrowAt;
        page.set->m_rest.AddMerged(0, EMIT_REST, 4, 0);
        page.set->m_rest.Transfer(&page.builder.Builder(), 0);
        const std::vector<CRestChunk*> rests = page.Rests();
        ASSERT_EQ(rests.size(), 1u);
        EXPECT_EQ(rests[0]->GetNoteValue(), 4);
        EXPECT_EQ(rests[0]->GetDots(), c.nDots);
        EXPECT_EQ(rests[0]->GetFermata(), c.nFermata);
        // The zone is the fermata's box: its arch and its dot.
        const CRect& zone = static_cast<const CLocMgrRest::TRestData&>(page.set->m_rest.GetAt(0)).m_rcZone;
        if (c.nFermata == 0) {
            EXPECT_TRUE(zone.IsRectEmpty());
        } else {
            const int y = c.nFermata < 0 ? EMIT_FERMATA_ABOVE_Y : EMIT_FERMATA_BELOW_Y;
            const int yApex = c.nFermata < 0 ? y - 15 : y + 15;
            EXPECT_TRUE(zone.left <= EMIT_FERMATA_X && EMIT_FERMATA_X < zone.right);
            EXPECT_TRUE(zone.top <= std::min(y, yApex) && std::max(y, yApex) < zone.bottom);
            EXPECT_LE(zone.Height(), 18);
        }
        if (c.nDots > 0 && c.nThrowAt == 0) {
            // The net sees a square of the line spacing.
            EXPECT_EQ(page.set->nLastSize, EmitPage::S);
        }
    }
}

// Without a dot net the small-dot search finds nothing; the
// augmentation-dot search takes a solid blob closed at both ends without
// one.
TEST(LocMgrEmits, ARestDotTheSmallDotSearchMissesComesFromTheFallback)
{
    EmitPage page([](StaffPage& p) { p.RoundDot(1025, 627, 7); });
    page.set->SetNetEngine(nullptr);
    page.set->m_rest.AddMerged(0, EMIT_REST, 4, 0);
    page.set->m_rest.Transfer(&page.builder.Builder(), 0);
    ASSERT_EQ(page.Rests().size(), 1u);
    EXPECT_EQ(page.Rests()[0]->GetDots(), 1);
}

TEST(LocMgrEmits, RestsMergeRepeatOrStandApart)
{
    struct Rest {
        CRect rc;
        int nValue;
        int nKind;
    };
    struct Case {
        const char* name;
        Rest existing;
        Rest added;
        std::vector<CRect> boxes;   // the entries afterwards
    };
    // Line spacing 20: half rests within 20 columns, rest parts within 10
    // rows.
    const std::vector<Case> cases = {
        {"a whole rest beside a narrow one widens it", {{1000, 620, 1010, 630}, 2, 112}, {{1030, 620, 1045, 630}, 2, 112},
         {{1000, 620, 1045, 630}}},
        {"beside a wide one it is dropped", {{1000, 620, 1011, 630}, 3, 0}, {{1030, 625, 1045, 635}, 3, 113},
         {{1000, 620, 1011, 630}}},
        {"more than a spacing away it stands apart", {{1000, 620, 1010, 630}, 2, 112},
         {{1031, 620, 1045, 630}, 2, 112}, {{1000, 620, 1010, 630}, {1031, 620, 1045, 630}}},
        {"rows apart it stands apart", {{1000, 620, 1010, 630}, 2, 112}, {{1015, 630, 1025, 640}, 2, 112},
         {{1000, 620, 1010, 630}, {1015, 630, 1025, 640}}},
        {"beside a quarter rest it stands apart", {{1000, 620, 1010, 630}, 4, 112}, {{1015, 620, 1025, 630}, 2, 112},
         {{1000, 620, 1010, 630}, {1015, 620, 1025, 630}}},
        {"two parts of a quarter rest within half a spacing join", {{1000, 620, 1016, 640}, 4, 114},
         {{1002, 650, 1014, 665}, 4, 197}, {{1000, 620, 1016, 665}}},
        {"parts of an eighth rest join too", {{1000, 620, 1016, 640}, 5, 199}, {{1004, 600, 1012, 610}, 5, 200},
         {{1000, 600, 1016, 640}}},
        {"further apart they stand apart", {{1000, 620, 1016, 640}, 4, 114}, {{1002, 651, 1014, 665}, 4, 114},
         {{1000, 620, 1016, 640}, {1002, 651, 1014, 665}}},
        {"a quarter part and an eighth part stay apart", {{1000, 620, 1016, 640}, 4, 198},
         {{1002, 645, 1014, 665}, 5, 115}, {{1000, 620, 1016, 640}, {1002, 645, 1014, 665}}},
        {"the same rest found again is dropped", {{1000, 620, 1016, 660}, 4, 0}, {{1005, 630, 1020, 650}, 4, 0},
         {{1000, 620, 1016, 660}}},
        {"one only touching is another rest", {{1000, 620, 1016, 660}, 4, 0}, {{1016, 620, 1030, 660}, 4, 0},
         {{1000, 620, 1016, 660}, {1016, 620, 1030, 660}}},
        {"another value over it is another rest", {{1000, 620, 1016, 660}, 4, 0}, {{1005, 630, 1020, 650}, 5, 0},
         {{1000, 620, 1016, 660}, {1005, 630, 1020, 650}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmitPage page;
        CLocMgrRest& rests = page.set->m_rest;
        rests.AddMerged(0, c.existing.rc, c.existing.nValue, c.existing.nKind);
        rests.AddMerged(0, c.added.rc, c.added.nValue, c.added.nKind);
        std::vector<CRect> boxes;
        for (int i = 0; i < rests.GetCount(); ++i)
            boxes.push_back(rests.GetAt(i).m_rc);
        EXPECT_EQ(boxes, c.boxes);
        // A merge keeps the first rest's value and kind.
        EXPECT_EQ(rests.GetAt(0).m_value, c.existing.nValue);
        EXPECT_EQ(static_cast<const CLocMgrRest::TRestData&>(rests.GetAt(0)).m_kind, c.existing.nKind);
    }
}

TEST(LocMgrEmits, ARestOfAStaffWithoutABlockThrowsTheStaff)
{
    EmitPage page;
    for (int nStaff : {-1, 1, 64}) {
        SCOPED_TRACE(nStaff);
        try {
            page.set->m_rest.AddMerged(nStaff, EMIT_REST, 4, 0);
            ADD_FAILURE();
        } catch (const CLocExc_BadNumStave& e) {
            EXPECT_EQ(e.m_nNumber, nStaff);
        }
    }
    EXPECT_EQ(page.set->m_rest.GetCount(), 0);
}

// The zone is the fermata's box grown by half its width and height.
TEST(LocMgrEmits, AFermataZoneHoldsBothCornersOfARectangle)
{
    EmitPage page;
    CLocMgrRest& rests = page.set->m_rest;
    rests.AddMerged(0, EMIT_REST, 4, 0);
    EXPECT_FALSE(rests.ZoneContains(CRect(1000, 620, 1001, 621)));
    static_cast<CLocMgrRest::TRestData&>(rests.GetAt(0)).m_rcZone = CRect(100, 100, 120, 110);
    const std::vector<std::pair<CRect, bool>> cases = {
        {CRect(90, 95, 129, 114), true},  {CRect(89, 95, 129, 114), false}, {CRect(90, 94, 129, 114), false},
        {CRect(90, 95, 130, 114), false}, {CRect(90, 95, 129, 115), false}, {CRect(105, 100, 110, 105), true},
    };
    for (const auto& [rect, bInside] : cases)
        EXPECT_EQ(rests.ZoneContains(rect), bInside) << rect.left << "," << rect.top << "," << rect.right << ","
                                                     << rect.bottom;
}

TEST(LocMgrEmits, FingeringsNeedThreeFrequentValues)
{
    struct Case {
        std::vector<int> values;
        bool bKept;
    };
    const std::vector<Case> cases = {
        {{1, 1, 1, 2, 2, 2, 3, 3}, false},
        {{1, 1, 1, 2, 2, 2, 3, 3, 3}, true},
        {{4, 5, 4, 5, 1, 4, 5, 1, 1, 9}, true},
        // Values outside 1 .. 5 count for nothing.
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, false},
        {{6, 6, 6, 1, 1, 1, 2, 2, 2}, false},
        {{-1, -1, -1, 1, 1, 1, 2, 2, 2}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        CLocMgrFingering fingerings(nullptr);
        int x = 500;
        for (int v : c.values) {
            fingerings.AddEntry(0, CRect(x, 560, x + 10, 575), v);
            x += 40;
        }
        fingerings.Sort();
        EXPECT_EQ(fingerings.GetCount(), c.bKept ? static_cast<int>(c.values.size()) : 0)
            << ::testing::PrintToString(c.values);
    }
}

// Each fingering is as high as twice its staff's fingerings on average:
// heights 10 and 40 give 50 pixels, 12 points, for both.
TEST(LocMgrEmits, FingeringsBecomeTextsSizedByTheirStaff)
{
    BuilderSymbolPage page;
    CLocMgrFingering fingerings(nullptr);
    fingerings.AddEntry(0, CRect(1000, 560, 1010, 570), 3);
    fingerings.AddEntry(0, CRect(1500, 530, 1520, 570), -1);
    fingerings.AddEntry(2, CRect(1700, 530, 1720, 570), 4);   // a staff the page lacks
    fingerings.Transfer(&page.Builder(), 0);
    const int nStyle = page.Score().GetTextStyles().FindRecognitionStyle(12, FALSE);
    ASSERT_GE(nStyle, 0);
    std::vector<std::string> texts;
    for (const auto& pChunk : page.Measure()->GetChunks()) {
        const auto* pText = TagCast<CTextChunk>(pChunk.get());
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(pText->GetText().GetKind(), nStyle);
        texts.push_back(Utf32ToUtf8(pText->GetText().GetItem(0)));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"-1", "3"}));
}

// Every chunk of the page score with the tag.
template <class Chunk>
std::vector<Chunk*> ChunksOf(CScore& score)
{
    CScoreObjectList objects;
    score.CollectInto(objects);
    std::vector<Chunk*> found;
    for (CScoreObject* pObject : objects)
        if (auto* p = TagCast<Chunk>(pObject))
            found.push_back(p);
    return found;
}

TEST(LocMgrEmits, JumpsBecomeSegnoAndCodaMarksAndOtherCodesNothing)
{
    BuilderSymbolPage page;
    CLocMgrJumps jumps(nullptr);
    jumps.Add(0, CRect(400, 500, 440, 540), 'S');
    jumps.Add(0, CRect(2200, 500, 2260, 540), 'C');
    jumps.Add(0, CRect(1000, 500, 1040, 540), 'X');
    jumps.Add(0, CRect(1800, 500, 1840, 540), 0);
    jumps.Transfer(&page.Builder(), 0);
    const auto& left = page.System(0)->GetLeftBarline()->GetJumps();
    const auto& right = page.System(0)->GetRightBarline()->GetJumps();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->GetKind(), CJumpChunk::kindSegno);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0]->GetKind(), CJumpChunk::kindCoda);
}

// A weak measure repeat leaves a measure with content alone; a strong
// one marks it anyway.
TEST(LocMgrEmits, MeasureRepeatsAndMultiMeasureRestsMarkTheirMeasures)
{
    for (const char code : {0, 1}) {
        SCOPED_TRACE(int(code));
        BuilderSymbolPage page;
        CPageScoreBuilder& b = page.Builder();
        b.AddBarline(0, 1000, -1);
        b.AddDynamic(0, CRect(1500, 600, 1510, 680), 4);
        CLocMgrMeasureRepeat repeats(nullptr);
        repeats.Add(0, CRect(500, 600, 600, 680), code);
        repeats.Add(0, CRect(1500, 600, 1600, 680), code);
        repeats.Transfer(&b, 0);
        EXPECT_TRUE(page.Measure(0)->IsRepeatLast());
        EXPECT_EQ(page.Measure(1)->IsRepeatLast(), code == 0);
    }
    BuilderSymbolPage page;
    page.Builder().AddBarline(0, 1000, -1);
    CLocMgrMultiMeasureRests rests(nullptr);
    rests.AddEntry(0, CRect(1400, 580, 1800, 600), 4);
    rests.Transfer(&page.Builder(), 0);
    EXPECT_EQ(rests.GetAt(0).m_rc, CRect(1400, 580, 1800, 600));
    EXPECT_EQ(page.System(0)->GetMultiRest(), 0);
    EXPECT_EQ(page.System(1)->GetMultiRest(), 4);
}

TEST(LocMgrEmits, TrillsPedalLinesAndChordsBecomeTheirChunks)
{
    BuilderSymbolPage page;
    CLocMgrTrill trills(nullptr);
    trills.Add(0, CRect(1000, 560, 1300, 580));
    trills.Transfer(&page.Builder(), 0);
    const std::vector<CTrillChunkData*> trillLines = ChunksOf<CTrillChunkData>(page.Score());
    ASSERT_EQ(trillLines.size(), 1u);
    EXPECT_EQ(trillLines[0]->GetBasePitch(), test::StaffPosition(page, 570) | BUILDER_POSITION_FLAG);

    CLocMgrLongPedal pedals(nullptr);
    pedals.Add(0, CRect(500, 700, 1500, 740), {CPoint(700, 740), CPoint(1200, 700)});
    pedals.Transfer(&page.Builder(), 0);
    const std::vector<CLongPedalChunkData*> lines = ChunksOf<CLongPedalChunkData>(page.Score());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetSteps().size(), 4u);

    CLocMgrGuitarChord chords(nullptr);
    CGuitarChordChunk chord;
    chord.Data().ResetShape();
    chord.Data().SetStringMark(1, 2, CGuitarChunkData::MARK_PLAYED);
    chord.Data().root = 0;
    chords.Add(0, CRect(1000, 500, 1040, 560), chord.GetData());
    chords.Transfer(&page.Builder(), 0);
    const std::vector<CGuitarChordChunk*> made = ChunksOf<CGuitarChordChunk>(page.Score());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetData().shape, chord.GetData().shape);
    EXPECT_EQ(made[0]->GetDisplayOverride(), 0);
    EXPECT_EQ(made[0]->GetPosition(), CPageScoreBuilder::PositionInMeasure(page.Measure(), 31090 - 9144));
}

TEST(LocMgrEmits, GraceNotesTakeTheFirstHeadsPitch)
{
    BuilderSymbolPage page;
    CLocMgrGraceNotes graces(nullptr);
    CLocMgrGraceNotes::TGraceNotesData* pEntry = graces.AddUnique(0, CRect(800, 620, 812, 640));
    ASSERT_NE(pEntry, nullptr);
    CLocStem group(nullptr, true);
    group.notes[0].pitch = 133;
    group.notes[1].pitch = 135;
    group.noteCount = 2;
    pEntry->m_notes.push_back(group);
    // Without a group or a head there is nothing to place.
    ASSERT_NE(graces.AddUnique(0, CRect(1200, 620, 1212, 640)), nullptr);
    CLocMgrGraceNotes::TGraceNotesData* pHeadless = graces.AddUnique(0, CRect(1600, 620, 1612, 640));
    ASSERT_NE(pHeadless, nullptr);
    pHeadless->m_notes.emplace_back(nullptr, true);
    graces.Transfer(&page.Builder(), 0);
    const std::vector<CStemChunk*> stems = ChunksOf<CStemChunk>(page.Score());
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_EQ(stems[0]->GetVerticalEvent()->GetGraceKind(), 2);
    ASSERT_EQ(stems[0]->GetHeadCount(), 1);
    EXPECT_EQ(stems[0]->GetHead(0)->GetPitchPosition(), 0x80000 | (32640 + 133));
}

// The plain add makes a record of the manager's kind with its defaults:
// no code (nothing emitted, a strong measure repeat), no pedal steps
// between the ends, no grace-note group.
TEST(LocMgrEmits, PlainlyAddedEntriesEmitAsTheirKindsDefaults)
{
    BuilderSymbolPage page;
    CLocMgrJumps jumps(nullptr);
    CLocMgrMeasureRepeat repeats(nullptr);
    CLocMgrLongPedal pedals(nullptr);
    CLocMgrGraceNotes graces(nullptr);
    jumps.AddEntry(0, CRect(400, 500, 440, 540), 'S');
    repeats.AddEntry(0, CRect(500, 600, 600, 680), 1);
    pedals.AddEntry(0, CRect(500, 700, 1500, 740), 0);
    graces.AddEntry(0, CRect(800, 620, 812, 640), 0);
    page.Builder().AddDynamic(0, CRect(520, 600, 530, 680), 4);
    for (CLocMgr* pManager : std::initializer_list<CLocMgr*>{&jumps, &repeats, &pedals, &graces})
        pManager->Transfer(&page.Builder(), 0);
    EXPECT_TRUE(page.System(0)->GetLeftBarline()->GetJumps().empty());
    EXPECT_TRUE(page.Measure(0)->IsRepeatLast());
    const std::vector<CLongPedalChunkData*> lines = ChunksOf<CLongPedalChunkData>(page.Score());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetSteps().size(), 2u);
    EXPECT_TRUE(ChunksOf<CStemChunk>(page.Score()).empty());
}

// Entries of a staff the builder lacks go nowhere, not onto the staff
// selected before them.
TEST(LocMgrEmits, AStaffTheBuilderLacksTakesNothing)
{
    BuilderSymbolPage page;
    CLocMgrTrill trills(nullptr);
    trills.Add(0, CRect(1000, 560, 1300, 580));
    trills.Add(1, CRect(1400, 560, 1700, 580));
    trills.Add(1, CRect(400, 560, 700, 580));
    trills.Transfer(&page.Builder(), 0);
    EXPECT_EQ(ChunksOf<CTrillChunkData>(page.Score()).size(), 1u);
}

} // namespace
} // namespace tv
