/*
 * Checks how a CPageScoreBuilder turns recognized symbols, given by their pixels on a scanned
 * page, into chunks, barlines and systems of a score. Each test makes a fresh page with one staff
 * line, from pixel 300 to 2300 and 600 to 680, calls the builder and reads the result from the
 * returned objects or the score. At 300 pixels an inch a pixel is 30.48 units, so the line is
 * 60960 units wide. Calls depend on earlier ones: a clef or key signature moves the measure start
 * that later positions count from, a stem receives the heads that follow, and new objects take the
 * next ids of one counter. The last test sends a page of mixed symbols through saving and loading.
 */
#include "Recognition/PageScoreBuilder.h"

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Recognition/LocMgr.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/PedalChunk.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "BuilderSymbolPage.h"
#include "PageScoreReadBack.h"
#include "RecognizedScoreIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace tv {
namespace {


using test::StaffPosition;
using test::BuilderSymbolPage;

TEST(PageScoreBuilderSymbols, ABarlineNearASystemEndIsThatEndsBarlineElseTheSystemIsCut)
{
    // AddBarline counts x in pixels from the left end of the line, while the rectangles and stem
    // positions of the other calls are page pixels, 300 more. The line's end is therefore 2000
    // here and 2300 there.
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CSystem* pSystem = page.System(0);
    // Half the staff's height is 40 pixels, 1219 units.
    EXPECT_EQ(b.AddBarline(0, 0, -1), pSystem->GetLeftBarline());
    // 39 pixels are 1188 units, just under the 1219 allowed, so the barline is taken for the one
    // that already opens the system.
    EXPECT_EQ(b.AddBarline(0, 39, -1), pSystem->GetLeftBarline());
    // 1970 lies 30 pixels before the end at 2000, again inside the 40 pixels.
    EXPECT_EQ(b.AddBarline(0, 1970, -1), pSystem->GetRightBarline());
    // The last system of its line takes a barline within the minimum width.
    EXPECT_EQ(b.AddBarline(0, 1900, 150), pSystem->GetRightBarline());
    // The barline at 1900 is 100 pixels from the end, too far for the 40 pixel rule but inside the
    // 150 passed as minimum width. None of the four calls has cut the system.
    EXPECT_EQ(page.Systems().GetSystemCount(), 1);

    // A cut at 7620 of 19050 units splits the image region 100 .. 2100 at
    // 100 + 7620 x 2000 / 19050 = 900.
    pSystem->SetWidthRecorded(nullptr, 19050);
    // The image region is wider than the system's units suggest, so the right value of 900 can
    // only come from scaling the cut by region width over system width.
    page.Measure()->SetImageRegionRecorded(nullptr, tagImageRegion(0, RECT{100, 600, 2100, 680}));
    page.Measure()->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, 1111);
    CBarlineChunk* pRightEnd = pSystem->GetRightBarline();
    const int nBefore = page.Counter();
    // 250 pixels x 30.48 = 7620 units, far enough from both ends of the 19050 unit system to cut
    // it.
    CBarlineChunk* pCut = b.AddBarline(0, 250, -1);
    ASSERT_EQ(page.Systems().GetSystemCount(), 2);
    CSystem* pNew = page.System(1);
    // The new barline is shared: it closes the old system and opens the new one, while the former
    // right barline moves on to the new system as the same object.
    EXPECT_EQ(pCut, pNew->GetLeftBarline());
    EXPECT_EQ(pCut, pSystem->GetRightBarline());
    EXPECT_EQ(pNew->GetRightBarline(), pRightEnd);
    EXPECT_EQ(pSystem->GetWidth(), 7620);
    // The two widths must add up to the old one: 7620 + 11430 = 19050.
    EXPECT_EQ(pNew->GetWidth(), 19050 - 7620);
    EXPECT_EQ(page.Measure(0)->GetImageRegion().rect.right, 900);
    EXPECT_EQ(page.Measure(1)->GetImageRegion().rect.left, 900);
    EXPECT_EQ(page.Measure(1)->GetImageRegion().rect.right, 2100);
    // The layout length set before the cut is carried over to the measure of the new system.
    EXPECT_EQ(page.Measure(1)->GetParam(CMeasure::paramLayoutLength0), 1111);
    EXPECT_EQ(page.Measure(1)->GetParam(CMeasure::paramLayoutLength2), 609);
    EXPECT_EQ(page.Measure(1)->GetStaffLineCount(), 5);
    EXPECT_TRUE(page.Measure(1)->IsShown());
    // System, barline, one measure: three ids from the counter, in order.
    EXPECT_EQ(pNew->GetObjectId(), nBefore + 1);
    EXPECT_EQ(pCut->GetObjectId(), nBefore + 2);
    EXPECT_EQ(page.Measure(1)->GetObjectId(), nBefore + 3);
    EXPECT_EQ(page.Counter(), nBefore + 3);
    // Both systems belong to the line: x past the cut lands in the new one.
    int nOffset = 0;
    // LocateSystem counts x in units from the left end of the line, so 7630 is 10 units past the
    // cut.
    EXPECT_EQ(b.LocateSystem(0, 7620 + 10, nOffset), pNew);
    EXPECT_FALSE(b.IsLastSystemOfLine(pSystem));
}

// Columns are half open. A cut at pixel 1000 gives 0 to 30479 and 30480 to 60959, so a column's
// first unit belongs to it and the line's end at 60960 belongs to none.
TEST(PageScoreBuilderSymbols, FindMeasureColumnAtAnswersNoneOutsideTheLine)
{
    BuilderSymbolPage page;
    page.Builder().AddBarline(0, 1000, -1);
    struct Case {
        int x;
        int nSystem;
        int nOffset;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{30479, 0, 30479}, Case{30480, 1, 0}, Case{60959, 1, 30479},
                          Case{60960, -1, 0}, Case{-1, -1, 0}}) {
        SCOPED_TRACE(c.x);
        // The start value -7 is none of the expected offsets, so a call that finds a system but
        // leaves the offset unset fails. For x outside the line the offset is not checked.
        int nOffset = -7;
        CSystem* pSystem = page.Builder().FindMeasureColumnAt(0, c.x, nOffset);
        EXPECT_EQ(pSystem, c.nSystem < 0 ? nullptr : page.System(c.nSystem));
        if (pSystem != nullptr) {
            EXPECT_EQ(nOffset, c.nOffset);
        }
    }
}

TEST(PageScoreBuilderSymbols, ClefsKeysAndTimeSignaturesMoveTheMeasureStart)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CMeasure* pMeasure = page.Measure();
    // Offset 304 units (pixel 310), 396 units wide: the start moves to 700.
    b.AddClef(0, CRect(310, 590, 323, 690), CClefChunk::kindBass);
    ASSERT_EQ(pMeasure->GetChunks().size(), 1u);
    const auto* pClef = TagCast<CClefChunk>(pMeasure->GetChunks()[0].get());
    ASSERT_NE(pClef, nullptr);
    // The opening clef stands at position 0 whatever its pixel. Its right edge moves the start: 10
    // pixels give 304 units, 13 pixels give 396, together 700.
    EXPECT_EQ(pClef->GetKind(), CClefChunk::kindBass);
    EXPECT_EQ(pClef->GetPosition(), 0);
    EXPECT_EQ(pMeasure->GetStartOffset(), 700);
    // A clef inside the measure keeps its place and leaves the start.
    b.AddClef(0, CRect(1300, 590, 1313, 690), CClefChunk::kindTreble | 0x80);
    const auto* pChange = TagCast<CClefChunk>(pMeasure->GetChunks().back().get());
    ASSERT_NE(pChange, nullptr);
    // The 0x80 bit marks the clef as read in the smaller form of a change. It steers the placing
    // and is not stored in the kind.
    EXPECT_EQ(pChange->GetKind(), CClefChunk::kindTreble);
    // 39624 is pixel 1300 in units and 9144 the line's left end, so the offset is 30480. With the
    // start at 700 the position is (30480 - 700) x 32768 / (60960 - 700), about 16193.
    EXPECT_EQ(pChange->GetPosition(), CPageScoreBuilder::PositionInMeasure(pMeasure, 39624 - 9144));
    EXPECT_EQ(pMeasure->GetStartOffset(), 700);

    // Three sharps: kind, count, no courtesy; the start reaches the right
    // edge (pixel 400: 3048 units).
    b.AddKeySignature(0, CRect(340, 590, 400, 690), 128, 3);
    const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetCount(), 3);
    EXPECT_EQ(pKey->GetKind(), 128);
    EXPECT_FALSE(pKey->IsCourtesy());
    EXPECT_EQ(pKey->GetMeasure(), pMeasure);
    EXPECT_EQ(pMeasure->GetStartOffset(), 12192 - 9144);

    struct Case {
        int a, b;
        int nNumerator, nDenominator;
    };
    // With a first value of 0 the second one becomes the numerator and the denominator is 0, as in
    // the row 0, 2. Otherwise both values are stored as given.
    for (const Case& c : {Case{3, 4, 3, 4}, Case{0, 2, 2, 0}}) {
        SCOPED_TRACE(c.a);
        // Read anew for each row, because the row before may have moved the start.
        const int nStart = pMeasure->GetStartOffset();
        CTimeSignatureChunk* pTime = b.AddTimeSignature(0, CRect(450, 600, 480, 680), c.a, c.b);
        ASSERT_NE(pTime, nullptr);
        // The time signature belongs to the system, not to the one measure it was found in.
        EXPECT_EQ(page.System(0)->GetTimeSignature(), pTime);
        EXPECT_EQ(pTime->GetNumerator(), c.nNumerator);
        EXPECT_EQ(pTime->GetDenominator(), c.nDenominator);
        EXPECT_TRUE(pTime->IsCourtesy());
        // The start from before the call is kept beside the new one.
        EXPECT_EQ(pMeasure->GetSavedStartOffset(), nStart);
        // The start moves to the left edge of the signature, 150 pixels or 4572 units in, and not
        // to its right edge as for a key signature. The first row moves it from 3048 to 4572; the
        // second finds it there and leaves it.
        EXPECT_EQ(pMeasure->GetStartOffset(), std::max(nStart, 150 * 9144 / 300));
    }
    // Within a quarter of the staff's height (20 pixels) of the line's end.
    const int nCounter = page.Counter();
    // The left edge decides: 2281 is 19 pixels before the end at 2300 and is refused, 2280 is
    // exactly 20 and is accepted.
    EXPECT_EQ(b.AddTimeSignature(0, CRect(2281, 600, 2299, 680), 4, 4), nullptr);
    EXPECT_NE(b.AddTimeSignature(0, CRect(2280, 600, 2299, 680), 4, 4), nullptr);
    // One id for two calls: the refused signature must not use up a number.
    EXPECT_EQ(page.Counter(), nCounter + 1);
}

// A clef marked as a change still opens the measure if the measure has no clef at its start and
// the clef stands left of the content. In the first column of a line the limit is wider and
// reaches to the middle of the content.
TEST(PageScoreBuilderSymbols, AClefReadAsAChangeOpensAMeasureWithoutAClefBeforeItsContentOrItsLinesFirstHalf)
{
    // Two columns of 30480 units (pixels 300 .. 1300 and 1300 .. 2300), each
    // with a key signature ending 3048 units in: the middle of each lies
    // 16764 units in (pixel 850, 1850).
    struct Case {
        const char* szName;
        int nMeasure;
        bool bOwnClef;
        int nLeft;
        bool bOpens;
    };
    // The middle is 3048 + (30480 - 3048) / 2 = 16764. Pixel 600 is 9144 units into the first
    // column and opens it, pixel 1100 is 24384 in and does not. Pixel 1500 is only 6096 into the
    // second column, but the wider limit does not hold there.
    for (const Case& c : {Case{"first column, before its content", 0, false, 310, true},
                          Case{"first column, first half", 0, false, 600, true},
                          Case{"first column, past the middle", 0, false, 1100, false},
                          Case{"first column with a clef of its own", 0, true, 320, false},
                          Case{"second column, before its content", 1, false, 1310, true},
                          Case{"second column, first half", 1, false, 1500, false}}) {
        SCOPED_TRACE(c.szName);
        BuilderSymbolPage page;
        CPageScoreBuilder& b = page.Builder();
        // The cut has to come first, so that the two key signatures fall into different measures
        // and give each its own start of 3048.
        b.AddBarline(0, 1000, -1);
        ASSERT_EQ(page.Systems().GetSystemCount(), 2);
        b.AddKeySignature(0, CRect(340, 590, 400, 690), 128, 1);
        b.AddKeySignature(0, CRect(1340, 590, 1400, 690), 128, 1);
        CMeasure* pMeasure = page.Measure(c.nMeasure);
        ASSERT_EQ(pMeasure->GetStartOffset(), 3048);
        if (c.bOwnClef)
            b.AddClef(0, CRect(305, 590, 309, 690), CClefChunk::kindBass);
        int nOffset = 0;
        // The offset and the position are taken before the clef is added, since a clef that opens
        // the measure may move the start and with it the result of PositionInMeasure.
        ASSERT_EQ(b.LocateMeasure(0, b.ToUnits(c.nLeft), nOffset), pMeasure);
        const int nPosition = CPageScoreBuilder::PositionInMeasure(pMeasure, nOffset);
        b.AddClef(0, CRect(c.nLeft, 590, c.nLeft + 13, 690), CClefChunk::kindTreble | 0x80);
        const CClefChunk* pClef = nullptr;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            const auto* pFound = TagCast<CClefChunk>(pChunk.get());
            // The measure's own clef is a bass clef, so looking for the treble kind finds the clef
            // under test in each row.
            if (pFound != nullptr && pFound->GetKind() == CClefChunk::kindTreble)
                pClef = pFound;
        }
        ASSERT_NE(pClef, nullptr);
        if (c.bOpens) {
            EXPECT_EQ(pClef->GetPosition(), 0);
            EXPECT_EQ(pMeasure->FindClefAtStart(), pClef);
            // The start never moves back. At pixel 310 the clef ends at 304 + 396 = 700 and the
            // start stays at 3048; at pixel 600 it ends at 9144 + 396 = 9540 and the start moves
            // there.
            EXPECT_EQ(pMeasure->GetStartOffset(), std::max(3048, nOffset + b.ToUnits(13)));
        } else {
            // A change must stay off position 0, which is the opening clef's. Pixel 320 is 609
            // units in, left of the start, so its position would be negative and is raised to 1.
            // Pixel 1500 keeps its own, about 3640.
            EXPECT_EQ(pClef->GetPosition(), std::max(nPosition, 1));
            EXPECT_NE(pMeasure->FindClefAtStart(), pClef);
            EXPECT_EQ(pMeasure->GetStartOffset(), 3048);
        }
    }
}

// The clef manager hands a staff's clefs over from left to right, so a
// change in a line's first half never takes the place of the opening clef
// that stands left of it.
TEST(PageScoreBuilderSymbols, TheClefManagerOpensALineWithItsLeftmostClef)
{
    struct Case {
        const char* szName;
        bool bOpening;
    };
    for (const Case& c : {Case{"with an opening clef", true}, Case{"opening clef missed", false}}) {
        SCOPED_TRACE(c.szName);
        BuilderSymbolPage page;
        CPageScoreBuilder& b = page.Builder();
        b.AddBarline(0, 1000, -1);
        b.AddKeySignature(0, CRect(340, 590, 400, 690), 128, 1);
        CLocMgrClef clefs(nullptr);
        if (c.bOpening)
            clefs.AddEntry(0, CRect(305, 590, 318, 690), CClefChunk::kindTreble);
        // Pixels 500 and 700 are 6096 and 12192 units in, both before the middle at 16764. Either
        // clef could open the line if it came first.
        clefs.AddEntry(0, CRect(500, 590, 513, 690), CClefChunk::kindAlto | 0x80);
        clefs.AddEntry(0, CRect(700, 590, 713, 690), CClefChunk::kindBass | 0x80);
        // Nothing reaches the score before Transfer, which adds the collected clefs through the
        // builder.
        clefs.Transfer(&b, 0);
        CMeasure* pMeasure = page.Measure(0);
        const CClefChunk* pStart = pMeasure->FindClefAtStart();
        ASSERT_NE(pStart, nullptr);
        // Without the treble clef the alto clef is handed over first and opens the line. The bass
        // clef then finds the start taken and stays a change.
        EXPECT_EQ(pStart->GetKind(), c.bOpening ? CClefChunk::kindTreble : CClefChunk::kindAlto);
        std::vector<int> changes;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            const auto* pClef = TagCast<CClefChunk>(pChunk.get());
            if (pClef != nullptr && pClef != pStart) {
                // Clefs other than the opening one need a position above 0, or they would compete
                // with it for the start.
                EXPECT_GT(pClef->GetPosition(), 0);
                changes.push_back(pClef->GetKind());
            }
        }
        const std::vector<int> expected = c.bOpening ? std::vector<int>{CClefChunk::kindAlto, CClefChunk::kindBass}
                                                     : std::vector<int>{CClefChunk::kindBass};
        // The comparison includes the order, so the changes must stand in the measure from left to
        // right.
        EXPECT_EQ(changes, expected);
    }
}

TEST(PageScoreBuilderSymbols, StemsAndNoteHeadsTakeTheirPositionPitchAndKind)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    // A head needs a stem to go to. Before the first AddStem there is none, so the result is null,
    // and the counter is read after this call.
    EXPECT_EQ(b.AddNoteHead(132, 0, 0, CRect()), nullptr);
    const int nBefore = page.Counter();
    // Pixel 1300: offset 30480 of 60960; the side moves the event a unit.
    CStemChunk* pStem = b.AddStem(0, 1300, 5, 1, 0, nullptr);
    ASSERT_NE(pStem, nullptr);
    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetMeasure(), page.Measure());
    // Side 0 adds a unit to the offset and side 1 takes one away. Here 30481 x 32768 / 60960 gives
    // 16384, and the stem of the other side gets 16383, so two stems at the same pixel have
    // separate events in a fixed order.
    EXPECT_EQ(pEvent->GetPosition(), 30481 * 32768 / 60960);
    EXPECT_EQ(pStem->GetNoteValue(), 5);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(b.GetLastStem(), pStem);
    EXPECT_EQ(b.AddStem(0, 1300, 4, 0, 1, nullptr)->GetVerticalEvent()->GetPosition(), 30479 * 32768 / 60960);

    struct Case {
        int nStep, nHeadKind, nSign;
        int nPitch, nAccidental;
    };
    // The stored pitch is the step plus 32640, so 132 becomes 32772, combined with a flag chosen
    // by the sign: 0x80000 for 0, 0x200000 for -1 and 0x10000 for 1. Head kinds 8 and 192 come
    // back as the accidental, 64 and 33 leave it 0.
    for (const Case& c : {Case{132, 8, 0, 0x80000 | 32772, 8}, Case{130, 64, -1, 0x200000 | 32770, 0},
                          Case{134, 192, 1, 0x10000 | 32774, 192}, Case{131, 33, 0, 0x80000 | 32771, 0}}) {
        SCOPED_TRACE(c.nHeadKind);
        CNoteChunk* pNote = b.AddNoteHead(c.nStep, c.nHeadKind, c.nSign, CRect(1290, 630, 1310, 650));
        ASSERT_NE(pNote, nullptr);
        // The heads go to the stem added last, the one of side 1, not to pStem.
        EXPECT_EQ(pNote->GetStem(), b.GetLastStem());
        EXPECT_EQ(pNote->GetPitchPosition(), c.nPitch);
        EXPECT_EQ(pNote->GetAccidental(), c.nAccidental);
        EXPECT_EQ(pNote->GetImageRegion().page, 0);
        EXPECT_EQ(pNote->GetImageRegion().rect.left, 1290);
    }
    // Event, stem, then each head: ids in order from the counter.
    EXPECT_EQ(pEvent->GetObjectId(), nBefore + 1);
    EXPECT_EQ(pStem->GetObjectId(), nBefore + 2);
    // Two stems took an id each for event and stem, the four heads one each: 2 x 2 + 4 = 8.
    EXPECT_EQ(page.Counter(), nBefore + 8);

    // The stem's length is the distance of the rectangle's ends in
    // positions, negative downward.
    b.SetStemLength(0, pStem, TRUE, CRect(1300, 600, 1302, 680));
    // The staff's 80 pixels are 8 steps of 10 pixels, and a step counts 256, which gives 2048. The
    // flag sets the sign: TRUE is positive, FALSE negative.
    EXPECT_EQ(pStem->GetStoredStemLength(), 2048);
    b.SetStemLength(0, pStem, FALSE, CRect(1300, 600, 1302, 680));
    EXPECT_EQ(pStem->GetStoredStemLength(), -2048);

    // A stem joins the beam it is given.
    CBeamChunkData* pBeam = b.AddBeamData(0, 600, 620);
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->GetStaff(), page.Systems().GetStaff(0));
    // Only the lower 24 bits are compared, so flags above them do not matter here.
    EXPECT_EQ(pBeam->GetLeftPosition() & 0xFFFFFF, StaffPosition(page, 600) & 0xFFFFFF);
    EXPECT_EQ(pBeam->GetRightPosition() & 0xFFFFFF, StaffPosition(page, 620) & 0xFFFFFF);
    CStemChunk* pBeamed = b.AddStem(0, 1400, 6, 0, 0, pBeam);
    EXPECT_EQ(pBeamed->GetBeam(), pBeam);
}

// The start offset is the zero point of positions. Marks and grace notes may lie before it with a
// negative value, while stems, rests and tablature stems are held at 0.
TEST(PageScoreBuilderSymbols, PositionsLeftOfTheStartAreNegativeExceptForStemsRestsAndTabStems)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    page.Measure()->SetStartOffset(3048);
    // Pixel 300 is offset 0, which is 3048 units before the start. The span after the start is
    // 60960 - 3048 = 57912, so the position is -3048 x 32768 / 57912 = -1724, cut toward zero.
    const int nNegative = static_cast<int>(-3048 * 32768.0 / (60960 - 3048));
    const CRect rect(300, 620, 320, 660);
    EXPECT_EQ(b.AddDynamic(0, rect, 5)->GetPosition(), nNegative);
    EXPECT_EQ(b.AddPedal(0, rect, 1)->GetPosition(), nNegative);
    EXPECT_EQ(b.AddTempoSymbol(0, rect, 2)->GetPosition(), nNegative);
    EXPECT_EQ(b.AddText(0, rect, "p", 30, 0)->GetPosition(), nNegative);
    EXPECT_EQ(b.AddGraceNote(0, rect, 132)->GetVerticalEvent()->GetPosition(), nNegative);
    EXPECT_EQ(b.AddStem(0, 300, 4, 0, 0, nullptr)->GetVerticalEvent()->GetPosition(), 0);
    EXPECT_EQ(b.AddRest(0, 300, 4, 0, CRect(300, 630, 320, 650))->GetVerticalEvent()->GetPosition(), 0);
    EXPECT_EQ(b.AddTabStem(0, rect, 4, 0)->GetVerticalEvent()->GetPosition(), 0);
    // Past the line's end: in its last system, beyond 0x8000.
    EXPECT_GT(b.AddDynamic(0, CRect(2400, 620, 2420, 660), 5)->GetPosition(), 0x8000);
}

TEST(PageScoreBuilderSymbols, MarksStandAtTheirRectanglesHeight)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    const CRect rect(1000, 600, 1040, 660);
    CDynaSymbolChunk* pDynamic = b.AddDynamic(0, rect, 5);
    EXPECT_EQ(pDynamic->GetKind(), 5);
    // Dynamics and pedals are placed by the middle of the rectangle, (600 + 660) / 2 = 630, the
    // tempo symbol below by its bottom edge, 660.
    EXPECT_EQ(pDynamic->GetPlacement(), StaffPosition(page, 630) | BUILDER_POSITION_FLAG);
    CPedalChunk* pPedal = b.AddPedal(0, rect, 1);
    EXPECT_EQ(pPedal->GetKind(), 1);
    EXPECT_EQ(pPedal->GetPlacement(), StaffPosition(page, 630) | BUILDER_POSITION_FLAG);
    CTempoSymbolChunk* pTempo = b.AddTempoSymbol(0, rect, 3);
    EXPECT_EQ(pTempo->GetKind(), 3);
    EXPECT_EQ(pTempo->GetPlacement(), StaffPosition(page, 660) | BUILDER_POSITION_FLAG);
    EXPECT_EQ(pDynamic->GetMeasure(), page.Measure());
}

TEST(PageScoreBuilderSymbols, GraceNotesTabulatureAndArpeggios)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CStemChunk* pGrace = b.AddGraceNote(0, CRect(800, 620, 812, 640), 133);
    ASSERT_NE(pGrace, nullptr);
    // A grace note brings its own event, stem and head in one call. The stem is half the default
    // length, and the head's step 133 becomes 32773 by the same rule as for AddNoteHead.
    EXPECT_EQ(pGrace->GetVerticalEvent()->GetGraceKind(), 2);
    EXPECT_EQ(pGrace->GetNoteValue(), 5);
    EXPECT_EQ(pGrace->GetStoredStemLength(), CStemChunk::DEFAULT_STEM_LENGTH / 2);
    ASSERT_EQ(pGrace->GetHeadCount(), 1);
    EXPECT_EQ(pGrace->GetHead(0)->GetPitchPosition(), 0x80000 | 32773);
    // A grace note is no stem the next heads go to.
    EXPECT_EQ(b.GetLastStem(), nullptr);

    CTabulatureStemChunk* pTab = b.AddTabStem(0, CRect(900, 600, 910, 680), 4, 1);
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->GetOwnImageRegion().rect.top, 600);
    // A tablature stem does not become the last stem either. Its notes are given the stem
    // explicitly, as in the next call.
    EXPECT_EQ(b.GetLastStem(), nullptr);
    CTabulatureNoteChunk* pFret = b.AddTabNote(pTab, 7, 2, CRect(900, 620, 910, 630));
    ASSERT_NE(pFret, nullptr);
    EXPECT_EQ(pFret->GetParam(CTabulatureNoteChunk::paramFret), 7);
    EXPECT_EQ(pFret->GetParam(CTabulatureNoteChunk::paramString), 2);
    EXPECT_EQ(pFret->GetImageRegion().rect.bottom, 630);

    // The arpeggio belongs to its event; a second one chains after it.
    CVerticalEventChunk* pEvent = b.AddStem(0, 1200, 4, 0, 0, nullptr)->GetVerticalEvent();
    CArpeggioChunk* pUpper = b.AddArpeggio(0, pEvent, CRect(1180, 600, 1190, 680), nullptr);
    ASSERT_NE(pUpper, nullptr);
    EXPECT_EQ(pEvent->GetArpeggio(), pUpper);
    // The shift by 8 drops the 256ths of a step, so the arpeggio's ends are stored as whole steps
    // under the 0x80000 flag.
    EXPECT_EQ(pUpper->GetTop(), 0x80000 | (StaffPosition(page, 600) >> 8));
    EXPECT_EQ(pUpper->GetBottom(), 0x80000 | (StaffPosition(page, 680) >> 8));
    CVerticalEventChunk* pOther = b.AddStem(0, 1500, 4, 0, 0, nullptr)->GetVerticalEvent();
    // The last argument is the arpeggio to chain to. The link is set in both directions, even
    // though the two belong to different events.
    CArpeggioChunk* pLower = b.AddArpeggio(0, pOther, CRect(1480, 600, 1490, 680), pUpper);
    EXPECT_EQ(pUpper->GetNext(), pLower);
    EXPECT_EQ(pLower->GetPrevious(), pUpper);
    // Without an event there is nothing to attach the arpeggio to, so none is made.
    EXPECT_EQ(b.AddArpeggio(0, nullptr, CRect(), nullptr), nullptr);
}

TEST(PageScoreBuilderSymbols, RestStepsSnapToTheMiddleAndLongRestsToTheirLine)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    struct Case {
        int nKind;
        int y;   // the rectangle's bottom (kinds below 4) or centre
        int nStep;
    };
    // Steps: y 645 gives 32771, 625 32773, 670 32769, 600 32776, 655 32770.
    for (const Case& c : {Case{3, 645, 32772}, Case{3, 625, 32772}, Case{3, 640, 32772}, Case{3, 670, 32769},
                          Case{4, 670, 32768}, Case{4, 600, 32777}, Case{4, 655, 32770}, Case{5, 645, 32772},
                          Case{4, 880, 32747}}) {
        SCOPED_TRACE(c.y);
        // The rectangle is built from the reference height the builder uses for the kind: y is its
        // bottom edge for kinds below 4 and its centre for the others.
        const CRect rect = c.nKind < 4 ? CRect(1000, c.y - 20, 1020, c.y) : CRect(1000, c.y - 10, 1020, c.y + 10);
        CRestChunk* pRest = b.AddRest(0, 1010, c.nKind, 1, rect);
        ASSERT_NE(pRest, nullptr);
        EXPECT_EQ(pRest->GetPosition(), 0x80000 | c.nStep);
        EXPECT_EQ(pRest->GetNoteValue(), c.nKind);
        EXPECT_EQ(pRest->GetDots(), 1);
        EXPECT_EQ(CRect(pRest->GetOwnImageRegion().rect), rect);
    }
    // More than 20 steps below the bottom line or above the top one.
    const int nCounter = page.Counter();
    // The centre is 890, 210 pixels or 21 steps below the bottom line at 680. In the next call the
    // bottom edge, 390, is 21 steps above the top line at 600.
    EXPECT_EQ(b.AddRest(0, 1010, 4, 0, CRect(1000, 880, 1020, 900)), nullptr);
    EXPECT_EQ(b.AddRest(0, 1010, 3, 0, CRect(1000, 370, 1020, 390)), nullptr);
    // The bottom edge 395 is 20.5 steps above the top line, which still passes as 20.
    EXPECT_NE(b.AddRest(0, 1010, 3, 0, CRect(1000, 375, 1020, 395)), nullptr);
    // The accepted rest took two ids, for its event and itself; the two refused ones took none.
    EXPECT_EQ(page.Counter(), nCounter + 2);
}

// Each text added through cursor 0 reads as expected.
void ExpectTextsRead(CPageScoreBuilder& b, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    for (const auto& [pszIn, pszOut] : texts) {
        SCOPED_TRACE(pszIn);
        CTextChunk* pText = b.AddText(0, CRect(1000, 500, 1100, 550), pszIn, 50, 0);
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(Utf32ToUtf8(pText->GetText().GetItem(0)), pszOut);
    }
}

TEST(PageScoreBuilderSymbols, TextsAreCleanedAndStyledBySize)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    // No dictionary: only the flat sign and the shape marks change.
    ASSERT_EQ(b.GetDictionary(), nullptr);
    // A run of marks gives a single blank, so two tildes between words do not leave two spaces.
    ExpectTextsRead(b, {{"3%", "3b"}, {"Allegro~~ma", "Allegro ma"}, {"a@b", "a b"}, {"%", "b"}});
    // 50 pixels: 1524 units, 12 points; one style for every such text.
    const CTextChunk* pFirst = TagCast<CTextChunk>(page.Measure()->GetChunks().front().get());
    ASSERT_NE(pFirst, nullptr);
    const int nStyle = pFirst->GetText().GetKind();
    const CETextStyleMgr& styles = page.Score().GetTextStyles();
    // The text's kind is the index of its style. 50 pixels at 300 an inch are 1/6 inch, 12 points,
    // and the style is found again by that size.
    EXPECT_EQ(styles.FindRecognitionStyle(12, FALSE), nStyle);
    EXPECT_STREQ(styles.GetStyle(nStyle).szName, "Recognition 12");
    EXPECT_EQ(pFirst->GetPlacement(), StaffPosition(page, 500) | BUILDER_POSITION_FLAG);
    const int nCount = styles.GetSize();
    // The last argument is part of what selects a style: the same size with 1 instead of 0 needs a
    // second one. Going back to 0 below finds the first again, so the count grows by one in all.
    EXPECT_NE(b.AddText(0, CRect(1000, 500, 1100, 550), "x", 50, 1)->GetText().GetKind(), nStyle);
    EXPECT_EQ(styles.GetSize(), nCount + 1);
    EXPECT_EQ(b.AddText(0, CRect(1000, 500, 1100, 550), "y", 50, 0)->GetText().GetKind(), nStyle);
    EXPECT_EQ(styles.GetSize(), nCount + 1);
}

TEST(PageScoreBuilderSymbols, ABuilderWithAWordDictionaryCorrectsTextsBeforeTheMarksGo)
{
    // The builder gets only a pointer to the dictionary. Dictionary, page and score are declared
    // before the builder, so they are destroyed after it.
    OcrWordDictionary dictionary;
    dictionary.AddWord("Allegro");
    dictionary.AddWord("dolce");
    // A second builder of the page's document, over a score of its own.
    BuilderSymbolPage page;
    CScore score;
    score.SetDocument(&page.Document());
    CPageScoreBuilder builder(&score, &dictionary);
    auto pTable = std::make_unique<TStaffTable>();
    *pTable = TStaffTable{};
    FillStraightStaff(pTable->records[0], 300, 2300, 600, 0);
    pTable->staffCount() = 1;
    tagScorePage record;
    record.SetSizeFromPixels(2550, 3300, 300);
    // The order matters: the part is started first, then the page, then the systems are added from
    // the staff table. A staff must be selected before texts can be placed on it.
    builder.StartPart();
    builder.BeginPage(nullptr, 1, record, 300);
    builder.AddSystems(*pTable);
    ASSERT_TRUE(builder.SelectStaffByIndex(0, 0));
    // Shape marks the dictionary cannot fill still become blanks.
    ExpectTextsRead(builder, {{"A*legro", "Allegro"}, {"do^ce", "dolce"}, {"3%", "3b"}, {"xy~~z", "xy z"}});
    // The page is closed only after the last text has been added.
    builder.FinishPage();
}

// A chord read as text has a name and looks for a diagram; a chord read as a diagram has a shape
// and looks for a name. The same library entry serves both ways.
TEST(PageScoreBuilderSymbols, GuitarChordsLookTheirDiagramsUpInTheLibrary)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CGuitarChordChunk entry;
    entry.SetName(5, 0, "m", "", "");
    entry.Data().ResetShape();
    entry.Data().SetStringMark(1, 2, CGuitarChunkData::MARK_PLAYED);
    entry.Data().SetStringMark(2, 2, CGuitarChunkData::MARK_PLAYED);
    // This entry alone, not the built-in library.
    b.GetChordLibrary().RemoveAll();
    b.GetChordLibrary().AddChord(entry);

    // Read as text: the library's diagram of the name, or none.
    CGuitarChordChunk named;
    named.SetName(5, 0, "m", "", "");
    CGuitarChordChunk* pChord = b.AddGuitarChord(0, CRect(1000, 500, 1040, 560), named.GetData(), TRUE, 3);
    ASSERT_NE(pChord, nullptr);
    // The chord passed in had no played strings, so equal data shows that the whole library entry
    // was taken over and not just the name.
    EXPECT_EQ(pChord->GetData(), entry.GetData());
    EXPECT_EQ(pChord->GetDisplayOverride(), 3);
    EXPECT_EQ(pChord->GetPlacement(), StaffPosition(page, 560) | BUILDER_POSITION_FLAG);
    // Chords are placed by the middle of the rectangle: pixel 1020 is 31090 units on the page.
    EXPECT_EQ(pChord->GetPosition(), CPageScoreBuilder::PositionInMeasure(page.Measure(), 31090 - 9144));
    CGuitarChordChunk unknown;
    unknown.SetName(2, 0, "", "", "");
    unknown.Data().ResetShape();
    CGuitarChordChunk* pUnknown = b.AddGuitarChord(0, CRect(1200, 500, 1240, 560), unknown.GetData(), TRUE, 0);
    EXPECT_EQ(pUnknown->GetData().root, 2);
    // A name the library does not know keeps its root and is given no shape.
    EXPECT_EQ(pUnknown->GetData().shape, 0);
    // Chords read as text are left out of the count, so their rectangles do not disturb the string
    // spacing.
    EXPECT_EQ(b.GetChordCount(), 0);

    // A diagram without a name takes the library's name; its string
    // spacing is counted.
    CGuitarChordChunk diagram;
    diagram.Data() = entry.GetData();
    // Root 0 means the chord has no name, so the lookup has to go by the shape.
    diagram.Data().root = 0;
    CGuitarChordChunk* pDiagram = b.AddGuitarChord(0, CRect(1400, 500, 1450, 560), diagram.GetData(), FALSE, 0);
    EXPECT_EQ(pDiagram->GetData().root, 5);
    EXPECT_EQ(b.GetChordCount(), 1);
    // The spacing is the rectangle's height of 60 over 5, which is 12. Its width of 50 would have
    // given 10.
    EXPECT_EQ(b.GetChordSpacingSum(), 60 / 5);
}

TEST(PageScoreBuilderSymbols, AChordReadAsTextTakesItsDiagramFromTheBuiltInLibrary)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CGuitarChordChunk g7;
    g7.SetName(5, 0, "", "7", "");
    CGuitarChordChunk* pChord = b.AddGuitarChord(0, CRect(1000, 500, 1040, 560), g7.GetData(), TRUE, 0);
    ASSERT_NE(pChord, nullptr);
    std::string label;
    pChord->GetLabel(label, false);
    EXPECT_EQ(label, "G7");
    const CGuitarChunkData& chord = pChord->GetData();
    EXPECT_EQ(chord.GetStringCount(), 6);
    EXPECT_NE(chord.position & CHORD_PRIMARY_VARIANT, 0) << "the label's primary variant";
    // The lowest string plays the root G: open low E string fretted at 3.
    EXPECT_EQ(chord.strings[0] & CGuitarChunkData::MARK_PLAYED, CGuitarChunkData::MARK_PLAYED);
    // 40 is the MIDI number of the low E string and 43 that of G. The low four bits hold the fret
    // counted from the diagram's first fret: fret 3 with first fret 1 gives 40 + 3 + 0, and fret 1
    // with first fret 3 gives 40 + 1 + 2.
    EXPECT_EQ(40 + (chord.strings[0] & 0x0F) + std::max(chord.GetFirstFret() - 1, 0), 43);
}

TEST(PageScoreBuilderSymbols, JumpsAtABarlineKeepOneToCoda)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CBarlineChunk* pRight = page.System(0)->GetRightBarline();
    const CRect nearRight(2200, 500, 2260, 540);
    CJumpChunk* pCoda = b.AddJump(0, nearRight, CJumpChunk::kindCoda);
    ASSERT_NE(pCoda, nullptr);
    EXPECT_EQ(pCoda->GetBarline(), pRight);
    // A second coda at the same barline is refused with null, not answered with the existing one.
    EXPECT_EQ(b.AddJump(0, nearRight, CJumpChunk::kindCoda), nullptr);
    // A to-coda changes the coda mark; a coda then is refused.
    EXPECT_EQ(b.AddJump(0, nearRight, CJumpChunk::kindToCoda), pCoda);
    EXPECT_EQ(pCoda->GetKind(), CJumpChunk::kindToCoda);
    EXPECT_EQ(b.AddJump(0, nearRight, CJumpChunk::kindCoda), nullptr);
    EXPECT_EQ(b.AddJump(0, nearRight, CJumpChunk::kindToCoda), nullptr);
    EXPECT_EQ(pRight->GetJumps().size(), 1u);
    CJumpChunk* pSegno = b.AddJump(0, CRect(400, 500, 440, 540), CJumpChunk::kindSegno);
    ASSERT_NE(pSegno, nullptr);
    // The rectangle at pixel 400 is near the line's left end at 300, so the jump goes to the
    // opening barline.
    EXPECT_EQ(pSegno->GetBarline(), page.System(0)->GetLeftBarline());
}

TEST(PageScoreBuilderSymbols, EndingsMeasureRepeatsAndMultiRestsMoveTheirRectangle)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    b.AddBarline(0, 1000, -1);
    CSystem* pFirst = page.System(0);
    CSystem* pSecond = page.System(1);
    // Start near the cut, end near the line's end; number 0 is automatic.
    CRect ending(1250, 500, 2250, 520);
    b.AddEnding(0, ending, TRUE, TRUE, 0);
    // AddEnding changes the caller's rectangle, taking off the line's left end of 300 pixels: 1250
    // becomes 950, close to the cut at 1000, and 2250 becomes 1950, close to the end at 2000.
    EXPECT_EQ(ending, CRect(950, 500, 1950, 520));
    EXPECT_EQ(pSecond->GetLeftBarline()->GetEndingNumbers(), CBarlineChunk::AUTOMATIC_ENDING);
    // The two flags are separate: the first writes the number on the left barline, the second sets
    // the stop on the right one. The next ending passes FALSE for the stop, and its right barline
    // stays without.
    EXPECT_TRUE(pSecond->GetRightBarline()->IsEndingStop());
    EXPECT_EQ(pSecond->GetLeftBarline()->GetKind(), CBarlineChunk::kindSingle);
    CRect second(350, 500, 600, 520);
    b.AddEnding(0, second, TRUE, FALSE, 2);
    EXPECT_EQ(pFirst->GetLeftBarline()->GetEndingNumbers(), 2u);
    EXPECT_FALSE(pFirst->GetRightBarline()->IsEndingStop());

    // With TRUE the call first looks for content in the measure. The first measure is empty, so it
    // is marked as a repeat and null is returned.
    EXPECT_EQ(b.SetMeasureRepeat(0, CRect(500, 600, 600, 680), TRUE), nullptr);
    EXPECT_TRUE(page.Measure(0)->IsRepeatLast());
    CDynaSymbolChunk* pDynamic = b.AddDynamic(0, CRect(1500, 600, 1510, 680), 4);
    // The dynamic is in the way, so it is returned and the measure stays unmarked. Null thus means
    // the repeat was set, provided there is a measure.
    EXPECT_EQ(b.SetMeasureRepeat(0, CRect(1500, 600, 1600, 680), TRUE), pDynamic);
    EXPECT_FALSE(page.Measure(1)->IsRepeatLast());
    // FALSE skips the check for content and marks the measure although the dynamic is still in it.
    EXPECT_EQ(b.SetMeasureRepeat(0, CRect(1500, 600, 1600, 680), FALSE), nullptr);
    EXPECT_TRUE(page.Measure(1)->IsRepeatLast());

    CRect rest(1400, 580, 1800, 600);
    b.SetMultiMeasureRest(0, rest, 4);
    // The rectangle is moved by the same 300 pixels as an ending's. The count is stored in the
    // system under it, here the second.
    EXPECT_EQ(rest, CRect(1100, 580, 1500, 600));
    EXPECT_EQ(pSecond->GetMultiRest(), 4);
    EXPECT_EQ(pFirst->GetMultiRest(), 0);
}

TEST(PageScoreBuilderSymbols, NothingIsMadeAndNoIdTakenForAStaffWithoutAMeasureThere)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    // The system is still there but its one measure is hidden, so the builder finds no measure on
    // this staff to put symbols into.
    page.Measure()->SetShown(nullptr, FALSE);
    const int nCounter = page.Counter();
    const CRect rect(1000, 600, 1020, 680);
    b.AddClef(0, rect, CClefChunk::kindBass);
    b.AddKeySignature(0, rect, 128, 1);
    EXPECT_EQ(b.AddTimeSignature(0, rect, 4, 4), nullptr);
    EXPECT_EQ(b.AddStem(0, 1000, 4, 0, 0, nullptr), nullptr);
    EXPECT_EQ(b.AddGraceNote(0, rect, 132), nullptr);
    EXPECT_EQ(b.AddRest(0, 1000, 4, 0, rect), nullptr);
    EXPECT_EQ(b.AddTabStem(0, rect, 4, 0), nullptr);
    EXPECT_EQ(b.AddBeamData(0, 600, 610), nullptr);
    EXPECT_EQ(b.AddDynamic(0, rect, 4), nullptr);
    EXPECT_EQ(b.AddPedal(0, rect, 1), nullptr);
    EXPECT_EQ(b.AddTempoSymbol(0, rect, 1), nullptr);
    EXPECT_EQ(b.AddText(0, rect, "a", 40, 0), nullptr);
    EXPECT_EQ(b.AddGuitarChord(0, rect, CGuitarChunkData{}, TRUE, 0), nullptr);
    EXPECT_EQ(b.AddJump(0, rect, CJumpChunk::kindFine), nullptr);
    EXPECT_EQ(b.SetMeasureRepeat(0, rect, FALSE), nullptr);
    CRect moved = rect;
    b.AddEnding(0, moved, TRUE, TRUE, 1);
    b.SetMultiMeasureRest(0, moved, 3);
    // Refused symbols must not use up ids. The methods without a return value are checked by what
    // they would have changed: chunks, key signature, ending numbers and multi-measure rest.
    EXPECT_EQ(page.Counter(), nCounter);
    EXPECT_TRUE(page.Measure()->GetChunks().empty());
    EXPECT_EQ(page.Measure()->GetKeySignature(), nullptr);
    EXPECT_EQ(page.System(0)->GetLeftBarline()->GetEndingNumbers(), 0u);
    EXPECT_EQ(page.System(0)->GetMultiRest(), 0);
}

TEST(PageScoreBuilderSymbols, APageOfSymbolsSavesAndReadsBackWithUniqueOrderedIds)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    const int nStart = page.Counter();
    // The cut comes first, so the symbols below are spread over two columns meeting at pixel 1300.
    b.AddBarline(0, 1000, -1);
    b.AddClef(0, CRect(310, 590, 323, 690), CClefChunk::kindTreble);
    b.AddKeySignature(0, CRect(340, 590, 400, 690), 32, 2);
    b.AddTimeSignature(0, CRect(450, 600, 480, 680), 3, 4);
    // The beam has to exist before the two stems that join it.
    CBeamChunkData* pBeam = b.AddBeamData(0, 590, 595);
    b.AddStem(0, 700, 6, 0, 0, pBeam);
    b.AddNoteHead(133, 0, 0, CRect(690, 625, 705, 640));
    b.AddStem(0, 800, 6, 0, 0, pBeam);
    b.AddNoteHead(134, 128, 0, CRect(790, 615, 805, 630));
    b.AddRest(0, 900, 3, 0, CRect(890, 620, 905, 645));
    b.AddGraceNote(0, CRect(1100, 620, 1110, 640), 133);
    CTabulatureStemChunk* pTab = b.AddTabStem(0, CRect(1200, 600, 1210, 680), 4, 0);
    b.AddTabNote(pTab, 3, 1, CRect(1200, 610, 1210, 620));
    b.AddDynamic(0, CRect(1300, 700, 1340, 720), 5);
    b.AddPedal(0, CRect(1400, 700, 1420, 720), 1);
    b.AddTempoSymbol(0, CRect(1450, 540, 1470, 560), 2);
    b.AddText(0, CRect(1500, 520, 1600, 560), "dolce", 40, 1);
    CGuitarChordChunk chord;
    chord.SetName(1, 0, "", "", "");
    b.AddGuitarChord(0, CRect(1700, 520, 1740, 560), chord.GetData(), TRUE, 0);
    b.AddJump(0, CRect(2200, 500, 2260, 540), CJumpChunk::kindFine);
    CRect ending(1100, 500, 1800, 520);
    b.AddEnding(0, ending, TRUE, TRUE, 1);
    // FALSE is needed here, because the first measure already holds chunks and with TRUE the
    // repeat would not be set.
    b.SetMeasureRepeat(0, CRect(500, 600, 600, 680), FALSE);

    const auto pReadBack = test::FinishAndReadBack(page, nStart);
    // A fatal failure inside the helper ends only the helper. Without this return the test would
    // go on and use a result that may not be there.
    if (HasFatalFailure())
        return;
    CScore& loaded = pReadBack->Score();
    test::ExpectUniqueIds(test::CollectScoreIds(loaded));
    const CSystemManager& systems = *loaded.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetSystemCount(), 2);
    const CMeasure* pMeasure = systems.GetSystem(0)->GetMeasure(0);
    EXPECT_EQ(pMeasure->GetChunks().size(), page.Measure(0)->GetChunks().size());
    EXPECT_TRUE(pMeasure->IsRepeatLast());
    EXPECT_EQ(pMeasure->GetKeySignature()->GetCount(), 2);
    EXPECT_EQ(systems.GetSystem(0)->GetTimeSignature()->GetNumerator(), 3);
    // The ending starts at pixel 1100, 800 from the line's start but only 200 from the cut, so its
    // number is on the second system's left barline.
    EXPECT_EQ(systems.GetSystem(1)->GetLeftBarline()->GetEndingNumbers(), 1u);
    EXPECT_EQ(systems.GetSystem(1)->GetRightBarline()->GetJumps().size(), 1u);
    // The load numbers the objects again: each measure keeps the same
    // kinds at the same positions.
    const auto chunksOf = [](const CMeasure& measure) {
        // A multiset does not depend on the order of the chunks, yet still counts two chunks of
        // the same kind at the same position as two.
        std::multiset<std::pair<LONG, int>> chunks;
        for (const auto& pChunk : measure.GetChunks())
            chunks.insert({pChunk->GetTag(), pChunk->GetPosition()});
        return chunks;
    };
    EXPECT_EQ(chunksOf(*systems.GetSystem(1)->GetMeasure(0)), chunksOf(*page.Measure(1)));
    EXPECT_EQ(chunksOf(*pMeasure), chunksOf(*page.Measure(0)));
}

} // namespace
} // namespace tv
