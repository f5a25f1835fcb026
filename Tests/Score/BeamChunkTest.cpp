/*
 * Builds small beams on a grid of staves and systems and checks how they are stored, laid out,
 * drawn, edited and made from the meter. A beam is created inside a staff, whose spanner list
 * holds it, and takes its stems one at a time; from them it gets one view for each measure from
 * its first stem to its last. LayoutViews fills the views' level tables, so the tests of levels,
 * segments and drawing call it before they look at a view. The editing tests change one stem or
 * one measure and then read the result back from the stems and the staff's spanner list.
 */
#include "Score/BeamChunk.h"

#include "Score/ClefChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Pagging/DrawingTestContext.h"
#include "ScorePageTestSupport.h"
#include "Score/StaffPositionWord.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::ReadRecord;
using scoretest::RecordBody;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;

// Value codes rise as notes get shorter: the level cases below write an eighth as 5 and a
// sixteenth as 6.
constexpr int SIXTEENTH = 6;

// The tests use the result without a check, so the slot must hold a stem. PlaceEvent puts its
// single value in slot 0, hence the default.
CStemChunk* StemOf(CVerticalEventChunk* pEvent, int nSlot = 0)
{
    return TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
}

// The body of a spanner record as its writer makes it.
std::vector<BYTE> SpannerBody(CLongChunkData& spanner)
{
    // The record frame is cut off the front, so the offsets the tests use, such as body[12], count
    // from the first byte after the frame. The bytes are copied because the writer and its buffer
    // end with this function.
    CZuzWriter writer{CString()};
    spanner.WriteRecord(writer);
    return std::vector<BYTE>(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
}

// Notes and beams are handed out as raw pointers that the grid keeps alive; a test must stop using
// one once an operation has removed it from its event or staff.
class BeamTest : public testing::Test {
protected:
    // An event with one stem of the value at the position, a head the steps
    // above the bottom line.
    CStemChunk* Note(int nStaff, int nSystem, int nPosition, int nValue, int nStep = 4)
    {
        // Takes two ids, one for the event and one for the head. The stem's id comes from the
        // event's: events 1 and 3 have stems 11 and 31, which the round-trip test expects.
        // Changing the number of ids taken here would therefore break that test.
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(nStaff, nSystem), nPosition, m_nNextId++, {nValue});
        AddHead(pEvent, 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        StemOf(pEvent)->SortHeads();
        return StemOf(pEvent);
    }
    // Only creates the beam and adds the stems in the order given. It neither aligns the line nor
    // lays out the views, so a test that needs either calls AlignEndStems or LayoutViews itself.
    CBeamChunkData* Beam(std::initializer_list<CStemChunk*> stems, int nStaff = 0)
    {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(nStaff));
        for (CStemChunk* pStem : stems)
            pBeam->AddStem(pStem);
        return pBeam;
    }

    TestGrid grid{2, 3};
    // The test framework builds a new fixture for each test, so the ids start at 1 again and a
    // test can expect fixed ones.
    int m_nNextId = 1;
};

TEST_F(BeamTest, RunChecksTellWhetherAndHowARunIsBeamed)
{
    // a b c under one beam, d unbeamed, e f under another.
    CStemChunk* a = Note(0, 0, 0x1000, EIGHTH);
    CStemChunk* b = Note(0, 0, 0x2000, EIGHTH);
    CStemChunk* c = Note(0, 0, 0x3000, EIGHTH);
    CStemChunk* d = Note(0, 0, 0x4000, QUARTER);
    CStemChunk* e = Note(0, 0, 0x5000, EIGHTH);
    CStemChunk* f = Note(0, 0, 0x6000, EIGHTH);
    CBeamChunkData* pFirst = Beam({a, b, c});
    CBeamChunkData* pSecond = Beam({e, f});
    // The checks take indexes into this list with the end excluded: 2..4 is c and d, where c alone
    // makes the run count as beamed while d leaves it without a common beam.
    const std::vector<CDurationChunk*> run = {a, b, c, d, e, f};
    struct Case {
        int nFirst, nEnd;
        BOOL bBeamed;
        CBeamChunkData* pCommon;
        BOOL bWhole;
    };
    // Each row moves one border of a run. An end past the list is cut to its size, so 4..60 acts
    // as 4..6 and is the whole second beam; a negative start likewise acts as 0.
    const Case cases[] = {
        {0, 3, TRUE, pFirst, TRUE},
        {0, 2, TRUE, pFirst, FALSE},     // stops before the beam's last stem
        {1, 3, TRUE, pFirst, FALSE},     // starts after its first
        {0, 1, TRUE, nullptr, FALSE},    // a single chunk has no common beam
        {2, 4, TRUE, nullptr, FALSE},    // neighbours differ
        {3, 4, FALSE, nullptr, FALSE},
        {3, 3, FALSE, nullptr, FALSE},   // empty
        {4, 6, TRUE, pSecond, TRUE},
        {3, 6, TRUE, nullptr, FALSE},
        {4, 60, TRUE, pSecond, TRUE},    // cut to the list
        {-2, 3, TRUE, pFirst, TRUE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.nFirst) + ".." + std::to_string(k.nEnd));
        EXPECT_EQ(HasBeamedChunk(run, k.nFirst, k.nEnd), k.bBeamed);
        EXPECT_EQ(CommonBeam(run, k.nFirst, k.nEnd), k.pCommon);
        EXPECT_EQ(IsWholeBeam(run, k.nFirst, k.nEnd), k.bWhole);
    }

    // The elements come back in stem order, and a beam that was never given a stem yields an empty
    // list rather than a failure.
    EXPECT_EQ(GetSpannerElements(*pFirst), (std::vector<CDurationChunk*>{a, b, c}));
    EXPECT_EQ(GetSpannerElements(*pSecond), (std::vector<CDurationChunk*>{e, f}));
    EXPECT_TRUE(GetSpannerElements(CBeamChunkData(99)).empty());
}

TEST_F(BeamTest, RecordRoundTripKeepsStemIdsPositionsAndAHiddenByteOfTwoReadsAsOne)
{
    CBeamChunkData* pBeam = Beam({Note(0, 0, 0x1000, EIGHTH), Note(0, 0, 0x3000, EIGHTH)});
    pBeam->SetLeftPosition(0x8800800);
    pBeam->SetRightPosition(0x8801200);
    std::vector<BYTE> body = SpannerBody(*pBeam);
    // The body is 13 bytes shared by spanners, a count of 2 bytes, 4 bytes for each stem id and
    // two positions of 4 bytes: 13 + 2 + 8 + 8 = 31. Byte 12 is thus the last of the shared part,
    // and the next line overwrites it with a value that must come back as 1.
    ASSERT_EQ(body.size(), 13u + 2 + 2 * 4 + 8);
    body[12] = 2;
    std::unique_ptr<CScoreObject> pRead = ReadRecord(CBeamChunkData::TAG, pBeam->GetObjectId(), body);
    auto* pCopy = TagCast<CBeamChunkData>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetReferenceLists()[CLongChunkData::STAFF_ID_LIST], std::vector<int>{11});
    EXPECT_EQ(pCopy->GetReferenceLists()[CLongChunkData::MARKER_ID_LIST], (std::vector<int>{0, 0}));
    EXPECT_EQ(pCopy->GetReferenceLists()[CLongChunkData::EXTRA_ID_LIST], (std::vector<int>{11, 31}));
    EXPECT_EQ(pCopy->GetLeftPosition(), 0x8800800);
    EXPECT_EQ(pCopy->GetRightPosition(), 0x8801200);
    // The hidden byte itself is consulted by no beam: it answers from its stems.
    EXPECT_EQ(SpannerBody(*pCopy)[12], 1);
}

TEST_F(BeamTest, ACountOfZeroReadsAsAnInvalidBeamAndTruncatedRecordsAreRefused)
{
    // A record made by hand: 13 shared bytes with the staff id 11 in the first four, high byte
    // first, then a count of zero and the two positions. With no ids in between it is complete at
    // 23 bytes, so reading succeeds and only IsValid tells that the beam has no stems.
    std::vector<BYTE> empty(13, 0);
    empty[3] = 11;
    empty.insert(empty.end(), {0, 0, 0x08, 0x80, 0x10, 0x00, 0x08, 0x80, 0x10, 0x00});
    std::unique_ptr<CScoreObject> pRead = ReadRecord(CBeamChunkData::TAG, 5, empty);
    ASSERT_NE(TagCast<CBeamChunkData>(pRead.get()), nullptr);
    EXPECT_FALSE(TagCast<CBeamChunkData>(pRead.get())->IsValid());

    CBeamChunkData* pBeam = Beam({Note(0, 0, 0x1000, EIGHTH), Note(0, 0, 0x3000, EIGHTH)});
    const std::vector<BYTE> body = SpannerBody(*pBeam);
    // Cut inside the shared part, inside the count, inside the ids and inside
    // the positions; a count larger than what remains is one of them.
    for (size_t nCut : {size_t{5}, size_t{14}, size_t{18}, body.size() - 1}) {
        // Of the 31 bytes, 5 stops within the shared 13, 14 keeps one of the two count bytes, 18
        // keeps three of the first id's four, and 30 lacks the last byte of the right position.
        // Reading must give null for each, not a partly filled beam.
        const std::vector<BYTE> cut(body.begin(), body.begin() + static_cast<long>(nCut));
        EXPECT_EQ(ReadRecord(CBeamChunkData::TAG, 5, cut), nullptr) << nCut;
    }
    std::vector<BYTE> huge = body;
    // Byte 13 belongs to the count, which now is at least 255. The ids alone would need 1020 bytes
    // where 16 remain, so the reader has to refuse the record instead of running past its end.
    huge[13] = 0xFF;
    EXPECT_EQ(ReadRecord(CBeamChunkData::TAG, 5, huge), nullptr);
}

TEST_F(BeamTest, AnUnlinkedMarkerWritesNoSpannerAndAnswersWithoutOne)
{
    CLongChunkEnd& marker = *scoretest::Place<CLongChunkEnd>(grid.Measure(0, 0), 0x1234, 77, TAG_SLUR_BEGIN);
    // The last four of the 12 bytes are where the spanner's id goes; a marker without a spanner
    // writes zero there.
    const std::vector<BYTE> body = scoretest::RecordBody(marker);
    ASSERT_EQ(body.size(), 12u);
    EXPECT_EQ(std::vector<BYTE>(body.begin() + 8, body.end()), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(marker.GetVoice(), -1);
    // The list contains -1, the very value GetVoice gives for this marker, and still the marker
    // must not be marked: without a spanner it matches no voice.
    const int voices[] = {0, -1};
    marker.CopyMarkVoices(voices, 2);
    EXPECT_FALSE(marker.IsCopyMarked());
    EXPECT_FALSE(marker.Delete(nullptr));
}

TEST_F(BeamTest, SettingOneEndGivesTheOtherItsSelectorAndKeepsItsStep)
{
    // The top byte of these words carries the staff selector and the lower three the height.
    // Setting the left end hands its 0x20 to the right one. Setting the right end to 0x01800400
    // then turns the left from 0x20801000 into 0x01801000: new selector, old height.
    CBeamChunkData beam(1);
    EXPECT_EQ(beam.SetLeftPosition(0x20801000), STAFF_REFERENCE_OWN);
    EXPECT_EQ(beam.GetRightPosition(), 0x20801000);
    beam.SetRightPosition(0x01800400);
    EXPECT_EQ(beam.GetLeftPosition(), 0x01801000);
}

TEST_F(BeamTest, StemsSortByMeasureFirstAndViewsCoverEveryMeasureCrossed)
{
    // The later stem is added first and has the smaller position, 0x0100 against 0x7000, so
    // neither the order of adding nor the position alone would sort the two correctly; the measure
    // has to decide first.
    CStemChunk* pLate = Note(0, 2, 0x0100, EIGHTH);
    CStemChunk* pEarly = Note(0, 0, 0x7000, EIGHTH);
    CBeamChunkData* pBeam = Beam({pLate, pEarly});
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{pEarly, pLate}));
    // The stems stand in systems 0 and 2, and system 1 gets a view as well, though without stems,
    // so that the beam can be drawn across it.
    ASSERT_EQ(pBeam->GetViews().size(), 3u);
    EXPECT_EQ(pBeam->GetViews()[1]->GetMeasure(), grid.Measure(0, 1));
    EXPECT_TRUE(pBeam->GetViews()[1]->GetStems().empty());
    EXPECT_EQ(pEarly->GetBeamView(), pBeam->GetViews()[0]);
    EXPECT_TRUE(pEarly->IsBeamStart());
    EXPECT_FALSE(pLate->IsBeamStart());

    // A stem that goes leaves the beam and its view.
    pLate->DetachFromVerticalEvent(TRUE);
    EXPECT_EQ(pBeam->GetStems(), std::vector<CDurationChunk*>{pEarly});
    // One stem is too few for a valid beam, but losing the other does not remove the beam by
    // itself. DeleteInvalidSpanners does that and also clears the remaining stem's links to the
    // beam and its view; pBeam is not used after that call.
    EXPECT_FALSE(pBeam->IsValid());
    grid.Staff(0)->DeleteInvalidSpanners(nullptr);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pEarly->GetBeam(), nullptr);
    EXPECT_EQ(pEarly->GetBeamView(), nullptr);
}

TEST_F(BeamTest, AlignEndStemsKeepsEachEndFiveStepsBeyondTheNotes)
{
    // Up stems; the middle note is highest, at step 6.
    CStemChunk* pFirst = Note(0, 0, 0x1000, EIGHTH, 0);
    // Position 0x2000 is halfway between the end stems at 0x1000 and 0x3000, which is why the last
    // check can take the average of the two ends as the line's height at this stem.
    CStemChunk* pMiddle = Note(0, 0, 0x2000, EIGHTH, 6);
    CStemChunk* pLast = Note(0, 0, 0x3000, EIGHTH, 1);
    // Turns the last stem down before beaming, so that AlignEndStems has a direction to correct;
    // the assertion makes sure the test really starts with stems that disagree.
    pLast->FlipStem(nullptr, TRUE);
    ASSERT_LT(pLast->GetStemLength(), 0);
    CBeamChunkData* pBeam = Beam({pFirst, pMiddle, pLast});
    pBeam->AlignEndStems(nullptr);
    EXPECT_GT(pLast->GetStemLength(), 0) << "the last stem follows the first";
    // The highest note is at step 6 and the line has to stay five steps clear of it, giving step
    // 11. The shift brings this to the scale of the beam's position words, so that the two can be
    // compared directly.
    const int nFloor = MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6 + 5) << PITCH_POSITION_SHIFT;
    EXPECT_GE(pBeam->GetLeftPosition(), nFloor);
    EXPECT_GE(pBeam->GetRightPosition(), nFloor);
    EXPECT_EQ(GetStaffReference(pBeam->GetLeftPosition()), STAFF_REFERENCE_OWN);
    // The stems meet the line: the middle one ends on it.
    EXPECT_EQ(pMiddle->GetEffectiveStemLength() + (MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6) << 8),
              pBeam->GetLeftPosition() + (pBeam->GetRightPosition() - pBeam->GetLeftPosition()) / 2);
}

TEST_F(BeamTest, FlipMirrorsTheLineAboutTheEndChordsAndTurnsUpStemsDown)
{
    CStemChunk* pFirst = Note(0, 0, 0x1000, EIGHTH, 0);
    // The second head makes the first chord span steps 0 to 4 while the last stays at step 0. The
    // two ends thus mirror about different centres, and a flip that used one centre for both would
    // show.
    AddHead(pFirst->GetVerticalEvent(), 0, 500, STAFF_STEP_BOTTOM_LINE + 4);
    pFirst->SortHeads();
    CStemChunk* pLast = Note(0, 0, 0x3000, EIGHTH, 0);
    CBeamChunkData* pBeam = Beam({pFirst, pLast});
    pBeam->SetLeftPosition(CBeamChunkData::DEFAULT_POSITION);
    pBeam->SetRightPosition(CBeamChunkData::DEFAULT_POSITION);
    ASSERT_FALSE(pFirst->IsStemDown());
    // A beamed stem's flip flips its beam through the first stem only.
    pLast->FlipStem(nullptr, FALSE);
    EXPECT_EQ(pBeam->GetLeftPosition(), CBeamChunkData::DEFAULT_POSITION);
    pFirst->FlipStem(nullptr, FALSE);
    EXPECT_EQ(GetStaffPositionStep(pBeam->GetLeftPosition()) - STAFF_STEP_BOTTOM_LINE, -12);
    EXPECT_EQ(GetStaffReference(pBeam->GetLeftPosition()), STAFF_REFERENCE_OWN);
    EXPECT_EQ(GetStaffPositionStep(pBeam->GetRightPosition()) - STAFF_STEP_BOTTOM_LINE, -16);
    EXPECT_LT(pFirst->GetStemLength(), 0);
    EXPECT_LT(pLast->GetStemLength(), 0);
}

TEST_F(BeamTest, SplitAfterLeavesTwoAlignedBeamsAndDoesNothingAtTheLastStem)
{
    std::vector<CStemChunk*> stems;
    for (int i = 0; i < 4; ++i)
        stems.push_back(Note(0, 0, 0x1000 * (i + 1), EIGHTH, i));
    CBeamChunkData* pBeam = Beam({stems[0], stems[1], stems[2], stems[3]});
    // No stem follows the last one, so a split here would make an empty beam; the staff must still
    // hold a single spanner.
    pBeam->SplitAfter(nullptr, stems[3]);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), 1u);
    pBeam->SplitAfter(nullptr, stems[1]);
    ASSERT_EQ(grid.Staff(0)->GetSpanners().size(), 2u);
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{stems[0], stems[1]}));
    CBeamChunkData* pNew = stems[2]->GetBeam();
    ASSERT_NE(pNew, pBeam);
    EXPECT_EQ(pNew->GetStems(), (std::vector<CDurationChunk*>{stems[2], stems[3]}));
    // The new beam's highest note is at step 3, and five steps of clearance put its line at 8 or
    // above. The first beam, whose notes reach step 1, is held to the same floor. Both show that
    // the split aligns the two parts again.
    for (const CBeamChunkData* p : {pBeam, pNew})
        EXPECT_GE(p->GetRightPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 8) << 8);
    EXPECT_NE(pNew->GetLeftPosition(), CBeamChunkData::DEFAULT_POSITION);
}

// Levels and segments of each view; stubs 100 long, stems at their events.
struct LevelCase {
    const char* name;
    std::vector<int> values;     // note values (a dotted eighth is 50)
    std::vector<int> systems;    // the system of each note
    // 1 points a stub right and 0 left, but this matters just where both sides are possible. A
    // first stem's stub goes right even with 0, as in "sixteenth, dotted eighth", and a last
    // stem's goes left even with 1, as in "dotted eighth, sixteenth".
    std::vector<int> sides;      // partial-beam side of each note
    std::vector<std::vector<std::pair<int, int>>> levels;  // left, right per stem, per view
};

TEST_F(BeamTest, LevelTablesGiveFullBeamsAndStubsOnTheRightSide)
{
    // An eighth has one level and a sixteenth two. In the first case the middle stem shares one
    // level with the stem on its left and shows two on its right, while its right neighbour counts
    // one: the surplus level is the stub.
    const std::vector<LevelCase> cases = {
        {"eighth sixteenth eighth, stub right", {5, 6, 5}, {0, 0, 0}, {1, 1, 1}, {{{0, 1}, {1, 2}, {1, 0}}}},
        {"eighth sixteenth eighth, stub left", {5, 6, 5}, {0, 0, 0}, {1, 0, 1}, {{{0, 1}, {2, 1}, {1, 0}}}},
        {"dotted eighth, sixteenth", {50, 6}, {0, 0}, {1, 1}, {{{0, 1}, {2, 0}}}},
        {"sixteenth, dotted eighth", {6, 50}, {0, 0}, {0, 0}, {{{0, 2}, {1, 0}}}},
        {"across a barline", {5, 5}, {0, 1}, {1, 1}, {{{0, 1}}, {{1, 0}}}},
        {"across an empty measure", {5, 5}, {0, 2}, {1, 1}, {{{0, 1}}, {}, {{1, 0}}}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A grid of its own for each case keeps earlier beams out and lets the ids repeat.
        TestGrid local(1, 3);
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, local.Staff(0));
        for (size_t i = 0; i < c.values.size(); ++i) {
            // The dot is not stored: 50 becomes a plain eighth, which has the same number of
            // beams.
            const int nValue = c.values[i] == 50 ? EIGHTH : c.values[i];
            CVerticalEventChunk* pEvent = PlaceEvent(local.Measure(0, c.systems[i]), 0x2000 * static_cast<int>(i + 1),
                                                     static_cast<int>(i) + 1, {nValue});
            AddHead(pEvent, 0, 100 + static_cast<int>(i), STAFF_STEP_BOTTOM_LINE + 4);
            StemOf(pEvent)->SetPartialBeamSide(c.sides[i]);
            pBeam->AddStem(StemOf(pEvent));
        }
        pBeam->LayoutViews();
        ASSERT_EQ(pBeam->GetViews().size(), c.levels.size());
        for (size_t v = 0; v < c.levels.size(); ++v) {
            const std::vector<BeamLevelEntry>& table = pBeam->GetViews()[v]->GetLevels();
            // The table has an extra entry before the first stem and another after the last, so
            // stem i is at i + 1 and a view without stems still has two entries.
            ASSERT_EQ(table.size(), c.levels[v].size() + 2) << "view " << v;
            for (size_t i = 0; i < c.levels[v].size(); ++i) {
                EXPECT_EQ(table[i + 1].nLeftLevels, c.levels[v][i].first) << "view " << v << " stem " << i;
                EXPECT_EQ(table[i + 1].nRightLevels, c.levels[v][i].second) << "view " << v << " stem " << i;
            }
        }
    }
}

TEST_F(BeamTest, SegmentsJoinStemsDrawStubsAndCrossEmptyMeasures)
{
    CStemChunk* pA = Note(0, 0, 0x2000, EIGHTH);
    CStemChunk* pB = Note(0, 0, 0x4000, SIXTEENTH);
    CStemChunk* pC = Note(0, 2, 0x2000, EIGHTH);
    CBeamChunkData* pBeam = Beam({pA, pB, pC});
    pBeam->LayoutViews();
    const CBeamChunk* pFirst = pBeam->GetViews()[0];
    const int xA = pA->GetLayoutX();
    const int xB = pB->GetLayoutX();
    // A segment is its level, its left and its right. The next stem after pB is in another
    // measure, so level 1 runs from there to the given right edge of 9000, while pB's second level
    // finds no partner and becomes a stub of the given length 100.
    EXPECT_EQ(pFirst->GetSegments(0, 9000, 0, 100),
              (std::vector<tagBeamSegment>{{1, xA, xB}, {1, xB, 9000}, {2, xB, xB + 100}}));
    // The empty middle measure draws the shared level over its whole box.
    EXPECT_EQ(pBeam->GetViews()[1]->GetSegments(0, 9000, 0, 100),
              (std::vector<tagBeamSegment>{{1, grid.Measure(0, 1)->GetLayoutLeft(), 9000}}));
    // A stub is 9/8 of the argument long: 160 * 9 / 8 = 180.
    EXPECT_EQ(pFirst->GetStubLength(160), 180);
}

// Beam views drawn through their items on the drawing test's staff row.
class BeamDrawingTest : public BeamTest, public test::DrawingFixture {
protected:
    // The polygons the view draws for an item anchored at the measure's x
    // in the row plus the view's begin x.
    std::vector<test::PaintRecord> DrawView(CBeamChunk* pView, int nMeasureX, int nFlags)
    {
        CDisplayItem item;
        item.SetItem(pView, nMeasureX + pView->GetBeginX(), 0, nMeasureX + pView->GetEndX(), 0,
                     nMeasureX + pView->GetBeginX());
        // Drops what was painted before, so that the polygons returned come from this draw alone.
        // The origin is checked afterwards because a view that left it shifted would displace
        // whatever is drawn next.
        device.Clear();
        pView->Draw(context, &item, nFlags, 0);
        EXPECT_EQ(context.GetXOrigin(), 0);
        return Of(test::PaintRecord::Polygon);
    }
};

TEST_F(BeamDrawingTest, ViewsDrawTheirSegmentsAlongTheWholeLineAtTheStems)
{
    CStemChunk* pA = Note(0, 0, 0x2000, EIGHTH);
    CStemChunk* pB = Note(0, 0, 0x4000, SIXTEENTH);
    CStemChunk* pC = Note(0, 1, 0x2000, EIGHTH);
    CBeamChunkData* pBeam = Beam({pA, pB, pC});
    pBeam->LayoutViews();
    CBeamChunk* pFirst = pBeam->GetViews()[0];
    const std::vector<test::PaintRecord> drawn = DrawView(pFirst, 300, CPaintContext::COLOR_FULL);

    // Up stems stand a head column (9/8 of the spacing 20) right of their
    // events: the line starts at the first stem; the eighth beam runs on
    // to the measure's end and the sixteenth's stub points right.
    const int w = 22;
    const int xA = pA->GetLayoutX() + w;
    const int xB = pB->GetLayoutX() + w;
    const int nLength = pBeam->GetLength();
    const int y = pBeam->GetLeftPosition();
    const int dy = pBeam->GetRightPosition() - y;
    device.Clear();
    context.SetXOrigin(300);
    // The expected polygons are made with the context's own DrawBeamLines, so the test pins the
    // arguments the view passes and their order. The line's start xA is the same in all three
    // calls; only the part cut out of the line changes, which keeps the parts on one slope.
    context.DrawBeamLines(1, nLength, dy, xA, xA, xB, y, FALSE, FALSE);
    context.DrawBeamLines(1, nLength, dy, xA, xB, pFirst->GetEndX(), y, FALSE, FALSE);
    context.DrawBeamLines(2, nLength, dy, xA, xB, xB + w, y, FALSE, FALSE);
    context.SetXOrigin(0);
    const std::vector<test::PaintRecord> expected = Of(test::PaintRecord::Polygon);
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].points, expected[i].points) << i;
        EXPECT_EQ(drawn[i].clip.boundingRect(), expected[i].clip.boundingRect()) << i;
    }

    // The second view continues the same line from its measure's start.
    CBeamChunk* pSecond = pBeam->GetViews()[1];
    const int nSecondX = 300 + grid.System(0)->GetDisplayWidth();
    const std::vector<test::PaintRecord> continued = DrawView(pSecond, nSecondX, CPaintContext::COLOR_FULL);
    device.Clear();
    context.SetXOrigin(nSecondX);
    // The line began in the measure before, so its start lies left of this measure's origin by the
    // width already covered. Starting it at the measure instead would restart the slope and leave
    // a step at the barline.
    context.DrawBeamLines(1, nLength, dy, w - pSecond->GetWidthBefore(), grid.Measure(0, 1)->GetLayoutLeft(),
                          pC->GetLayoutX() + w, y, FALSE, FALSE);
    context.SetXOrigin(0);
    ASSERT_EQ(continued.size(), 1u);
    EXPECT_EQ(continued[0].points, Of(test::PaintRecord::Polygon)[0].points);
    EXPECT_EQ(dc.GetTextColor(), 0u);

    // A beamed stem reaches the line rather than its own length.
    ASSERT_NE(pB->GetEffectiveStemLength(), pB->GetStemLength());
    CDisplayItem stemItem;
    stemItem.SetItem(nullptr, xB, 0, xB, 0, xB);
    device.Clear();
    pB->Draw(context, &stemItem, CPaintContext::COLOR_FULL, 0);
    const auto rects = Rectangles();
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect.top(),
              context.PositionToY(pB->GetHighestHeadPosition() * 256 + pB->GetEffectiveStemLength()));
}

TEST_F(BeamDrawingTest, TablatureBeamsRunLevelAndFollowPrintNoteValues)
{
    InsertClefDirectly(grid.Measure(0, 0), 0, 90)->SetKind(CClefChunk::kindTablature);
    CBeamChunkData* pBeam = Beam({Note(0, 0, 0x2000, EIGHTH, 2), Note(0, 0, 0x4000, EIGHTH, 6)});
    pBeam->LayoutViews();
    CBeamChunk* pView = pBeam->GetViews()[0];
    const auto level = [](const std::vector<test::PaintRecord>& polygons) {
        // Level means exactly one polygon whose first two points have the same y; a beam that is
        // not drawn fails too.
        return polygons.size() == 1 && polygons[0].points[0].y() == polygons[0].points[1].y();
    };
    EXPECT_TRUE(level(DrawView(pView, 0, 0)));

    page_test::SettingsScope settings;
    settings.SetBool(CPaintContext::PROPERTY_PRINT_NOTE_VALUES, false);
    // The stored colour has red in its lowest byte, so 0x0000FF must show up as QColor(255, 0, 0).
    for (int nRole : {CPaintContext::ROLE_HIDDEN, CPaintContext::ROLE_HIDDEN_VOICE + pBeam->GetVoice()})
        settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(nRole)], 0x0000FF);
    context.BeginPaint(&dc, FALSE, FALSE);
    // Without the setting: only the emphasised row on the screen, hidden.
    EXPECT_TRUE(DrawView(pView, 0, 0).empty());
    const std::vector<test::PaintRecord> shown = DrawView(pView, 0, CPaintContext::COLOR_FULL);
    ASSERT_TRUE(level(shown));
    EXPECT_EQ(shown[0].brush.color(), QColor(255, 0, 0));
    // With TRUE as the third argument even the full-colour row, which drew the beam a moment ago,
    // must leave it out.
    context.BeginPaint(&dc, FALSE, TRUE);
    EXPECT_TRUE(DrawView(pView, 0, CPaintContext::COLOR_FULL).empty());
}

TEST_F(BeamTest, BeamingByBeatGroupsEighthsByTheMeter)
{
    struct Case {
        int nNumerator, nDenominator, nNotes;
        size_t nBeams, nPerBeam;
    };
    // Eight eighths in 4/4 make four beams of two, and six in 6/8 make two beams of three.
    for (const Case& c : {Case{4, 4, 8, 4, 2}, Case{6, 8, 6, 2, 3}}) {
        SCOPED_TRACE(std::to_string(c.nNumerator) + "/" + std::to_string(c.nDenominator));
        TestGrid local(1, 1);
        // The system keeps a plain pointer to this local object, which is destroyed before the
        // grid declared above it. That is why the pointer is taken back at the end of each round.
        TestTimeSignature meter(9, c.nNumerator, c.nDenominator);
        local.System(0)->AttachTimeSignaturePointer(&meter);
        CMeasure* pMeasure = local.Measure(0, 0);
        for (int i = 0; i < c.nNotes; ++i)
            AddHead(PlaceEvent(pMeasure, 0x400 + i * 0x800, i + 1, {EIGHTH}), 0, 100 + i, STAFF_STEP_BOTTOM_LINE + 4);
        pMeasure->UpdateTimePositions();
        pMeasure->BeamVoices(nullptr);
        const auto& spanners = local.Staff(0)->GetSpanners();
        ASSERT_EQ(spanners.size(), c.nBeams);
        for (const auto& pSpanner : spanners)
            EXPECT_EQ(static_cast<const CBeamChunkData&>(*pSpanner).GetStems().size(), c.nPerBeam);
        // Beamed stems are passed over: a second pass adds nothing.
        pMeasure->BeamVoices(nullptr);
        EXPECT_EQ(spanners.size(), c.nBeams);
        local.System(0)->AttachTimeSignaturePointer(nullptr);
    }
}

TEST_F(BeamTest, CopiedBeamsCoverTheModelsTimesAndSplitAtUnbeamableNotes)
{
    struct Case {
        const char* name;
        std::vector<int> target;       // note values of the target measure
        std::vector<size_t> beams;     // stems per beam made there
    };
    // The model spans the first three of four eighths. With the same rhythm the copy takes three
    // stems and leaves the fourth alone; a quarter in third place ends the beam after two; two
    // quarters give no beam.
    const Case cases[] = {
        {"same rhythm", {EIGHTH, EIGHTH, EIGHTH, EIGHTH}, {3}},
        {"a quarter inside the span", {EIGHTH, EIGHTH, QUARTER, EIGHTH}, {2}},
        {"nothing to beam", {QUARTER, QUARTER}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid local(1, 2);
        TestTimeSignature meter(9, 4, 4);
        local.System(0)->AttachTimeSignaturePointer(&meter);
        local.System(1)->AttachTimeSignaturePointer(&meter);
        // The model: three eighths beamed, a fourth alone.
        CBeamChunkData* pModel = CBeamChunkData::CreateInStaff(nullptr, local.Staff(0));
        for (int i = 0; i < 4; ++i) {
            CVerticalEventChunk* pEvent = PlaceEvent(local.Measure(0, 0), 0x400 + i * 0x800, i + 1, {EIGHTH});
            AddHead(pEvent, 0, 100 + i, STAFF_STEP_BOTTOM_LINE + 4);
            if (i < 3)
                pModel->AddStem(StemOf(pEvent));
        }
        for (size_t i = 0; i < c.target.size(); ++i) {
            const int n = static_cast<int>(i);
            AddHead(PlaceEvent(local.Measure(0, 1), 0x400 + n * 0x800, 10 + n, {c.target[i]}), 0, 200 + n,
                    STAFF_STEP_BOTTOM_LINE + 4);
        }
        local.Measure(0, 0)->UpdateTimePositions();
        local.Measure(0, 1)->UpdateTimePositions();
        local.Measure(0, 1)->CopyBeamsFrom(nullptr, *local.Measure(0, 0));
        std::vector<size_t> made;
        for (const auto& pSpanner : local.Staff(0)->GetSpanners()) {
            const auto& beam = static_cast<const CBeamChunkData&>(*pSpanner);
            // Both measures are in the same staff, so its list also holds the model, which must
            // not be counted as a copy.
            if (&beam != pModel)
                made.push_back(beam.GetStems().size());
        }
        EXPECT_EQ(made, c.beams);
        local.System(0)->AttachTimeSignaturePointer(nullptr);
        local.System(1)->AttachTimeSignaturePointer(nullptr);
    }
}

TEST_F(BeamTest, AStemsVoiceChangeTakesItsWholeBeamAlong)
{
    // Two chords of two voices; the upper voice is beamed.
    CStemChunk* pA = Note(0, 0, 0x2000, EIGHTH);
    CStemChunk* pB = Note(0, 0, 0x4000, EIGHTH);
    for (CStemChunk* pStem : {pA, pB}) {
        auto pLower = std::make_unique<CStemChunk>(m_nNextId++, EIGHTH);
        pLower->SetVoiceSlot(1);
        // The event takes over the new stem once attaching succeeds, so the pointer is released
        // after that. If the assertion fails the test returns first and the unique_ptr still frees
        // the stem.
        ASSERT_TRUE(pLower->AttachToVerticalEvent(pStem->GetVerticalEvent()));
        pLower.release();
    }
    Beam({pA, pB});
    // Only pB is told to change; pA has to follow through the beam. In both chords the voices
    // trade places: the beamed stem moves to slot 1 and slot 0 is filled again by a chunk that
    // knows its new slot.
    pB->SetVoice(nullptr, 1);
    for (CStemChunk* pStem : {pA, pB}) {
        EXPECT_EQ(pStem->GetVoiceSlot(), 1);
        EXPECT_EQ(pStem->GetPermanentVoice(), 1);
        EXPECT_EQ(pStem->GetVerticalEvent()->GetVoiceChunk(1), pStem);
        EXPECT_EQ(pStem->GetVerticalEvent()->GetVoiceChunk(0)->GetVoiceSlot(), 0);
    }
}

TEST_F(BeamTest, APermanentVoiceReachesEveryStemOfTheBeamOnce)
{
    CStemChunk* pA = Note(0, 0, 0x2000, EIGHTH);
    CStemChunk* pB = Note(0, 0, 0x4000, EIGHTH);
    CStemChunk* pC = Note(0, 0, 0x6000, EIGHTH);
    Beam({pA, pB, pC});
    // The change starts at the middle stem and the clearing at the last one, so passing it on must
    // reach stems on either side of the one called. A stem without a permanent voice answers -1.
    pB->ChangePermanentVoice(nullptr, 2);
    for (CStemChunk* pStem : {pA, pB, pC})
        EXPECT_EQ(pStem->GetPermanentVoice(), 2);
    pC->ClearPermanentVoice(nullptr);
    for (CStemChunk* pStem : {pA, pB, pC})
        EXPECT_EQ(pStem->GetPermanentVoice(), -1);
}

TEST_F(BeamTest, RebeamingKeepsABeamAcrossTheBarline)
{
    CBeamChunkData* pAcross = Beam({Note(0, 0, 0x7000, EIGHTH), Note(0, 1, 0x0800, EIGHTH)});
    // The second note is a quarter, so once rebeaming has removed this beam nothing in the measure
    // takes its place. The one spanner left is the beam whose second stem is in the next measure,
    // although its first stem belongs to the measure being rebeamed.
    CBeamChunkData* pInside = Beam({Note(0, 0, 0x1000, EIGHTH), Note(0, 0, 0x1800, QUARTER)});
    grid.Measure(0, 0)->RebeamVoices(nullptr);
    const auto& spanners = grid.Staff(0)->GetSpanners();
    ASSERT_EQ(spanners.size(), 1u);
    EXPECT_EQ(spanners.front().get(), pAcross);
    (void)pInside;
}

} // namespace
} // namespace tv
