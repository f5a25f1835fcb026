/*
 * Checks single note heads against the chord, measure and clef around them: their column beside
 * the stem, arpeggio range, hit areas, accepted tools, velocity and pitch conversion, and the
 * match with an image line's end. Chords are built on the fixture's grid, mostly unrecorded
 * through a null manager; the shared manager and history come in where an edit needs recording or
 * undo is part of the check. Table tests run their cases in one fixture, so each case takes a
 * fresh position or undoes its edit. The image tests widen the search from one head to its stem
 * and then to the measure.
 */
#include "Score/NoteChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/All8Chunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ImageLine.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/ToolFlags.h"
#include "Resources/ResourceIds.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Quarter chords on staff 0 of a grid whose staff 1 has six lines for
// tablature; the heads' steps count from the bottom line.
class NoteHeadTest : public testing::Test {
protected:
    // An empty step list gives a bare stem to which a test adds heads itself. One counter numbers
    // events and heads, and the heads' extra 3000 keeps the two ranges apart while fewer than 3000
    // numbers are drawn.
    CStemChunk* Chord(int nSystem, int nPosition, std::initializer_list<int> steps, int nStaff = 0)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(nStaff, nSystem), nPosition, m_nNextId++, {QUARTER});
        for (const int nStep : steps)
            AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    }
    // The event is placed without a quarter voice, which leaves slot 0 to the tablature stem made
    // here.
    CTabulatureStemChunk* TabChord()
    {
        grid.Measure(1, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(1, 0), 0x1000, m_nNextId++);
        auto pChord = std::make_unique<CTabulatureStemChunk>(m_nNextId++, QUARTER);
        pChord->SetVoiceSlot(0);
        // An EXPECT, because gtest's ASSERT macros return void and cannot stand in a function with
        // a result.
        EXPECT_TRUE(pChord->AttachToVerticalEvent(pEvent));
        // The chord hangs on the event by now; a unique_ptr still holding it would delete it on
        // return and leave the event with a dangling voice.
        return pChord.release();
    }

    // Outlive the chunks, which withdraw their items and handles when they go.
    CDisplayItemPool itemPool;
    scoretest::TestHotSpotPool spotPool;
    TestGrid grid{2, 2};
    // The document, history and manager are given the grid's address. Members are destroyed in
    // reverse order, so the grid must stay declared ahead of them.
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(NoteHeadTest, AHeadRightOfAStemWithLeftHeadsStandsOneHeadFurther)
{
    struct Case {
        const char* pszName;
        std::vector<int> steps;
        BOOL bDown;
        std::vector<int> columns; // per head, lowest first
    };
    // A second puts one head on each side of the stem: the left one keeps the stem's column 8, the
    // right one stands at 8 + 4 = 12, whichever way the stem points. A lone head on the right of a
    // down stem has no left neighbour to clear and stays at 8, and heads a third apart share one
    // side.
    const Case cases[] = {
        {"up stem, one head left", {4}, FALSE, {8}},
        {"down stem, one head right", {4}, TRUE, {8}},
        {"up stem with a second", {4, 5}, FALSE, {8, 12}},
        {"down stem with a second", {4, 5}, TRUE, {8, 12}},
        {"up stem, third apart", {4, 6}, FALSE, {8, 8}},
    };
    int nPosition = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStemChunk* pStem = Chord(0, nPosition, {});
        nPosition += 0x1000;
        for (const int nStep : c.steps)
            AddHead(pStem->GetVerticalEvent(), 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        // The sign of the length gives the direction: a negative one points the stem down.
        if (c.bDown)
            pStem->SetStemLength(nullptr, -CStemChunk::DEFAULT_STEM_LENGTH);
        pStem->SetColumnOffset(8);
        std::vector<int> columns;
        for (const CNoteChunk* pHead : pStem->GetHeads())
            columns.push_back(pHead->GetHeadColumn());
        EXPECT_EQ(columns, c.columns);
    }
    // Without a stem there is no offset to start from, so the column is 0.
    CNoteChunk loose(1);
    EXPECT_EQ(loose.GetHeadColumn(), 0);
}

TEST_F(NoteHeadTest, AnArpeggioCoversItsRangeAndNoLimitTowardsAChainedNeighbour)
{
    // Steps 2, 4 and 8 lie below, within and above the range 3 to 6 that is set later, so each
    // limit decides about one head.
    CStemChunk* pStem = Chord(0, 0x1000, {2, 4, 8});
    const std::vector<CNoteChunk*> heads = pStem->GetHeads();
    // Asks the heads anew at each call, so one lambda serves after every change to the arpeggio.
    const auto inside = [&heads] {
        std::vector<BOOL> result;
        for (const CNoteChunk* pHead : heads)
            result.push_back(pHead->IsInsideArpeggio());
        return result;
    };
    using Flags = std::vector<BOOL>;
    EXPECT_EQ(inside(), (Flags{FALSE, FALSE, FALSE}));

    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    pEvent->AdoptArpeggio(std::make_unique<CArpeggioChunk>(m_nNextId++, 0));
    CArpeggioChunk* pArpeggio = pEvent->GetArpeggio();
    ASSERT_NE(pArpeggio, nullptr);
    // A new arpeggio takes every note.
    EXPECT_EQ(inside(), (Flags{TRUE, TRUE, TRUE}));
    // The upper limit comes first. Of the steps 2, 4 and 8 only 4 lies between 3 and 6.
    pArpeggio->SetRange(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3));
    EXPECT_EQ(inside(), (Flags{FALSE, TRUE, FALSE}));

    // Joined to an arpeggio on the staff below, the lower end runs on.
    CVerticalEventChunk* pBelow = PlaceEvent(grid.Measure(1, 0), 0x1000, m_nNextId++, {QUARTER});
    pBelow->AdoptArpeggio(std::make_unique<CArpeggioChunk>(m_nNextId++, 0));
    // The link lifts the lower limit only: step 2 is now covered, while step 8 is still above 6.
    pArpeggio->SetNext(pBelow->GetArpeggio(), TRUE);
    EXPECT_EQ(inside(), (Flags{TRUE, TRUE, FALSE}));
    // The range itself was not overwritten by the link, so taking the link away brings the limit
    // at step 3 back.
    pArpeggio->SetNext(nullptr, TRUE);
    EXPECT_EQ(inside(), (Flags{FALSE, TRUE, FALSE}));
}

TEST_F(NoteHeadTest, AHeadAndItsAccidentalAreItemsOfTheirOwnThatTakeTheHandleAndTheTool)
{
    CDisplayItemPool& pool = itemPool;
    CStemChunk* pStem = Chord(0, 0x1000, {2, 6});
    pStem->GetHead(1)->SetAccidentalDirect(CNoteChunk::accSharp);
    std::vector<int> items;
    const int nSpacing = 256;
    pStem->AddHitAreas(pool, nSpacing, 1000, items);
    // Head items carry the stem-side x they were laid out from as their value. Reading it from the
    // first slot gives the reference for the edges checked below.
    const int x0 = pool.GetItem(items[0])->GetValue();
    const int w = pStem->GetHeadColumnWidth(nSpacing);

    std::vector<const CDisplayItem*> heads, accidentals;
    for (const int nSlot : items) {
        const CDisplayItem* pItem = pool.GetItem(nSlot);
        // Both kinds of item name the head as their chunk; only the flag tells the accidental's
        // item from the head's.
        if (IsA<CNoteChunk>(pItem->GetChunk()))
            ((pItem->GetFlags() & CDisplayItem::flagAccidental) != 0 ? accidentals : heads).push_back(pItem);
    }
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(accidentals.size(), 1u);
    for (const CDisplayItem* pItem : heads) {
        const auto* pHead = static_cast<const CNoteChunk*>(pItem->GetChunk());
        SCOPED_TRACE(pHead->GetPitchPosition());
        // A head column on the head's side of the stem, a step above and below.
        EXPECT_EQ(pItem->GetLeft(), pHead->IsDisplaced() ? x0 - w : x0);
        EXPECT_EQ(pItem->GetRight(), pItem->GetLeft() + w);
        EXPECT_EQ(pItem->GetTop(), PitchToStaffPosition(pHead->GetPitchPosition()) - 256);
        EXPECT_EQ(pItem->GetBottom(), PitchToStaffPosition(pHead->GetPitchPosition()) + 256);
        EXPECT_EQ(pItem->GetValue(), x0);
    }
    const CDisplayItem* pSharp = accidentals.front();
    const CNoteChunk* pSharpHead = pStem->GetHead(1);
    EXPECT_EQ(pSharp->GetChunk(), pSharpHead);
    // The sharp's item is placed from its right edge leftwards, one head column wide, and is six
    // steps of 256 high against the two steps of a head's item.
    EXPECT_EQ(pSharp->GetRight(), pSharpHead->GetAccidentalRight(x0, nSpacing));
    EXPECT_EQ(pSharp->GetLeft(), pSharp->GetRight() - w);
    EXPECT_EQ(pSharp->GetBottom() - pSharp->GetTop(), 6 * 256);

    // The pitch handle is the head's, at the middle of its item; the
    // accidental has none.
    scoretest::TestHotSpotPool& spots = spotPool;
    std::vector<int> spotSlots;
    // Both items lead to AddHotSpots of a note head, so the cell's item has to tell the head which
    // of its parts is meant. Two calls therefore yield a single spot.
    for (const CDisplayItem* pItem : {heads.front(), pSharp}) {
        const CLayoutCell cell(pItem->GetLeft(), pItem->GetRight(), pItem);
        pItem->GetChunk()->AddHotSpots(spots, spotSlots, &cell);
    }
    ASSERT_EQ(spots.made.size(), 1u);
    EXPECT_EQ(spots.made[0].pOwner, heads.front()->GetChunk());
    EXPECT_EQ(spots.made[0].x, (heads.front()->GetLeft() + heads.front()->GetRight()) / 2);
    EXPECT_EQ(spots.made[0].nSubKind, CNoteChunk::HOT_SPOT_HEAD);

    // The eraser without a tool takes the accidental, not the head.
    EXPECT_FALSE(heads.back()->ItemMatches(TOOL_FLAG_REMOVE, 0, 0));
    EXPECT_TRUE(pSharp->ItemMatches(TOOL_FLAG_REMOVE, 0, 0));
}

TEST_F(NoteHeadTest, AHeadTakesTheSignsTieGlissandoAndArpeggioThatCanApplyToIt)
{
    // C and E, then C and G: the C ties on, both glide to the next chord;
    // the last chord's heads lead nowhere.
    CStemChunk* pFirst = Chord(0, 0x1000, {2, 4});
    CStemChunk* pLast = Chord(0, 0x3000, {2, 6});
    CNoteChunk* pC = pFirst->GetHead(0);
    CNoteChunk* pE = pFirst->GetHead(1);
    CNoteChunk* pEnd = pLast->GetHead(0);
    constexpr DWORD INSERT = TOOL_FLAG_INSERT;
    constexpr DWORD REMOVE = TOOL_FLAG_REMOVE;
    // Each row asks one head about one combination of flags, tool and modifiers. All rows run
    // before anything is tied or glided, which is why removing a tie is refused here and accepted
    // further down. Removing a flat is accepted although the test gives pC no accidental, so that
    // answer does not depend on the sign present. The same eraser or Ctrl click changes its answer
    // once TOOL_MODIFIER_ACCIDENTAL_PART says that the accidental was hit.
    const struct {
        const char* pszCase;
        CNoteChunk* pHead;
        DWORD dwFlags;
        int nTool;
        DWORD dwModifiers;
        bool bAccepts;
    } cases[] = {
        {"sharp", pE, INSERT, TOOL_SHARP, 0, true},
        {"double flat", pE, INSERT, TOOL_DOUBLE_FLAT, 0, true},
        {"natural", pEnd, INSERT, TOOL_NATURAL, 0, true},
        {"a note value is the stem's", pC, INSERT, TOOL_NOTE_QUARTER, 0, false},
        {"parenthesis alone", pC, INSERT, TOOL_PARENTHESIS, 0, false},
        {"tie to the same pitch", pC, INSERT, TOOL_TIE, 0, true},
        {"no head of that pitch follows", pE, INSERT, TOOL_TIE, 0, false},
        {"glissando to the next chord", pE, INSERT, TOOL_GLISSANDO, 0, true},
        {"no chord follows", pEnd, INSERT, TOOL_GLISSANDO, 0, false},
        {"arpeggio", pC, INSERT, TOOL_ARPEGGIO, 0, true},
        {"removing no tie", pC, REMOVE, TOOL_TIE, 0, false},
        {"removing an accidental", pC, REMOVE, TOOL_FLAT, 0, true},
        {"removing the head as a cluster note", pC, REMOVE, TOOL_CLUSTER, 0, true},
        {"the eraser on the head", pC, REMOVE, 0, 0, false},
        {"the eraser on the accidental", pC, REMOVE, 0, TOOL_MODIFIER_ACCIDENTAL_PART, true},
        {"Ctrl on the head", pC, INSERT, TOOL_NOTE_QUARTER, TOOL_MODIFIER_ACCEPT_ALL, false},
        {"Ctrl on the accidental", pC, INSERT, TOOL_NOTE_QUARTER,
         TOOL_MODIFIER_ACCEPT_ALL | TOOL_MODIFIER_ACCIDENTAL_PART, true},
        {"hiding by a click", pC, INSERT | TOOL_FLAG_SELECT, 0, 0, true},
        {"the properties dialog", pC, TOOL_FLAG_PROPERTIES_DIALOG, 0, 0, true},
        {"rectangle selection is the stem's", pC, TOOL_FLAG_PROPERTIES, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        EXPECT_EQ(c.pHead->AcceptsTool(nullptr, c.dwFlags, c.nTool, c.dwModifiers) != FALSE, c.bAccepts);
    }

    // Once tied and gliding, the head offers those for removal only.
    ASSERT_NE(pC->TieToNext(&manager, FALSE, TRUE), nullptr);
    ASSERT_NE(pC->InsertGlissandoToNext(&manager), nullptr);
    EXPECT_FALSE(pC->AcceptsTool(nullptr, INSERT, TOOL_TIE, 0));
    EXPECT_TRUE(pC->AcceptsTool(nullptr, REMOVE, TOOL_TIE, 0));
    EXPECT_FALSE(pC->AcceptsTool(nullptr, INSERT, TOOL_GLISSANDO, 0));
    EXPECT_TRUE(pC->AcceptsTool(nullptr, REMOVE, TOOL_GLISSANDO, 0));
    pFirst->GetVerticalEvent()->AdoptArpeggio(std::make_unique<CArpeggioChunk>(m_nNextId++, 0));
    EXPECT_FALSE(pC->AcceptsTool(nullptr, INSERT, TOOL_ARPEGGIO, 0));
}

// The scaled velocity is the one that sounds: the stored value is scaled
// back by the volume in force, and undo gives back the stored velocity.
TEST_F(NoteHeadTest, AScaledVelocitySoundsUnderTheDynamicsAndUndoRestoresTheStoredOne)
{
    CNoteChunk* pHead = Chord(0, 0x2000, {2})->GetFirstHead();
    // With no dynamics placed yet, the velocity is stored unscaled.
    pHead->SetVelocityScaled(nullptr, 70);
    EXPECT_EQ(pHead->GetVelocity(), 70);

    auto* pDynamics = scoretest::Place<CDynaSymbolChunk>(grid.Measure(0, 0), 0x1000, m_nNextId++,
                                                         CDynaSymbolChunk::codeMF);
    // The dynamics sign only comes into force for the stem once the measure has resolved it; the
    // next line makes sure of that before any scaled value is compared.
    grid.Measure(0, 0)->ResolveDynamics();
    ASSERT_EQ(pHead->GetStem()->GetDynamicsInForce(), pDynamics);
    struct Case {
        int nVolume;
        int nVelocity;
        int nStored;
    };
    // The stored value is velocity * 85 / volume, rounded up: 70 at volume 60 gives 99.2, stored
    // as 100. Scaling back drops the fraction, 100 * 60 / 85 = 70.6, which sounds as 70. Rounding
    // down would store 99 and sound as 69.
    const Case cases[] = {{85, 70, 70}, {60, 70, 100}, {95, 60, 54}, {100, 64, 55}, {127, 127, 85}, {1, 2, 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVolume);
        pDynamics->RecordVolume(nullptr, c.nVolume);
        pHead->SetVelocityScaled(nullptr, c.nVelocity);
        EXPECT_EQ(pHead->GetVelocity(), c.nStored);
        EXPECT_EQ(pHead->GetEffectiveVelocity(), c.nVelocity);
    }
    // More than the record's byte can hold stays at its top.
    pDynamics->RecordVolume(nullptr, 20);
    // 127 * 85 / 20 is about 540, far above the byte's 255.
    pHead->SetVelocityScaled(nullptr, 127);
    EXPECT_EQ(pHead->GetVelocity(), 255);
    pDynamics->RecordVolume(nullptr, 0);
    // Volume 0 must not divide by zero. It counts as 1 here: 1 * 85 / 1 = 85.
    pHead->SetVelocityScaled(nullptr, 1);
    EXPECT_EQ(pHead->GetVelocity(), 85);

    pDynamics->RecordVolume(nullptr, 95);
    // Set without the manager, so this 60 is the state before the recorded operation and the value
    // that undo has to return to.
    pHead->SetVelocity(nullptr, 60);
    manager.BeginOperation(44143);
    pHead->SetVelocityScaled(&manager, 100);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetEffectiveVelocity(), 100);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pHead->GetVelocity(), 60);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pHead->GetEffectiveVelocity(), 100);
}

// Pasted at a position, a head keeps the pitch it spells under the target's
// clef and ottavas; whole bars and staves, and a paste without options,
// keep its place on the staff.
TEST_F(NoteHeadTest, PastedAtAPositionAHeadKeepsItsPitchElseItsPlace)
{
    InsertClefDirectly(grid.Measure(0, 0), 0, 500);
    // Bar 0 has the treble clef and bar 1 the bass clef, so the same staff step means different
    // pitches in source and target.
    InsertClefDirectly(grid.Measure(0, 1), 0, 501)->SetKind(CClefChunk::kindBass);
    // Chaining comes after both clefs are in and before the first key is read, since keys depend
    // on the clef in force.
    grid.Staff(0)->ChainClefs();
    // F sharp 4 under the treble clef.
    CNoteChunk* pSource = Chord(0, 0x2000, {1})->GetFirstHead();
    pSource->SetAccidentalDirect(CNoteChunk::accSharp);
    ASSERT_EQ(pSource->GetMidiKey(FALSE), 66);
    CPasteOptions atPosition;
    CPasteOptions atBarline;
    atBarline.bAtBarline = 1;
    CPasteOptions wholeStaff;
    wholeStaff.bWholeStaff = 1;
    // F sharp 4 is step 1 in the treble and step 13 above the bass clef's bottom line, G2. At a
    // position the head moves to step 13 and keeps key 66; an 8va over it adds 12, giving 78 at
    // the same step. The other rows keep step 1, which under the bass clef is A2, sharpened to key
    // 46.
    const struct Case {
        const char* pszName;
        const CPasteOptions* pOptions;
        BOOL bUnderOttava;
        int nKey;
        int nStep;
    } cases[] = {
        {"at a position", &atPosition, FALSE, 66, 0x8000 + 13},
        {"under an 8va", &atPosition, TRUE, 78, 0x8000 + 13},
        {"at a barline", &atBarline, FALSE, 46, 0x8001},
        {"whole staves", &wholeStaff, FALSE, 46, 0x8001},
        {"without options", nullptr, FALSE, 46, 0x8001},
    };
    int nPosition = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStemChunk* pTarget = Chord(1, nPosition, {});
        if (c.bUnderOttava) {
            // The ottava reaches one unit to either side of the target. It is not recorded and so
            // survives the undo below, but the later targets, 0x1000 apart, lie outside it.
            CreateSpannerWithMarkers(nullptr, TAG_OTTAVA, grid.Measure(0, 1), nPosition - 1, grid.Measure(0, 1),
                                     nPosition + 1, CAll8ChunkData::KIND_ALTA);
            grid.Staff(0)->RefreshSpanners();
            grid.Staff(0)->UpdateSpannerAnchors();
            ASSERT_EQ(pTarget->GetOctaveShift(), 1);
        }
        nPosition += 0x1000;
        CPasteAssociationsMap map;
        manager.BeginOperation(44100);
        CNoteChunk* pCopy = pSource->PasteInto(pTarget, &manager, &map, c.pOptions);
        manager.EndOperation();
        ASSERT_NE(pCopy, nullptr);
        // The map leads from the source's id to the copy, so later steps of a paste can find the
        // new head.
        EXPECT_EQ(map.Find(pSource->GetObjectId()), pCopy);
        EXPECT_EQ(pCopy->GetMidiKey(FALSE), c.nKey);
        EXPECT_EQ(GetPitchStep(pCopy->GetPitchPosition()), c.nStep);
        EXPECT_EQ(pCopy->GetAccidental(), CNoteChunk::accSharp);
        // Its sharp would hold for the next case's head.
        ASSERT_EQ(history.Undo(), 1);
    }
    // A paste without a manager makes no head.
    EXPECT_EQ(pSource->PasteInto(Chord(1, 0x7000, {}), nullptr, nullptr, &atPosition), nullptr);
}

TEST_F(NoteHeadTest, PastedIntoTablatureAHeadBecomesAFretNumberOfItsKey)
{
    InsertClefDirectly(grid.Measure(0, 0), 0, 500);
    grid.Measure(0, 0)->ResolveClefs();
    // G4 and E2, which lies below every string of the guitar tuning.
    CStemChunk* pStem = Chord(0, 0x2000, {-14, 2});
    CNoteChunk* pLow = pStem->GetFirstHead();
    CNoteChunk* pG = pStem->GetLastHead();
    pG->SetVelocity(nullptr, 70);
    // Both keys are confirmed before pasting, so a wrong clef shows up here and not as a wrong
    // fret.
    ASSERT_EQ(pG->UpdateMidiKeyCache(), 67);
    ASSERT_EQ(pLow->UpdateMidiKeyCache(), 40);
    CTabulatureStemChunk* pChord = TabChord();

    CPasteAssociationsMap map;
    manager.BeginOperation(44093);
    CTabulatureNoteChunk* pFret = pG->PasteIntoTablature(pChord, &manager, &map);
    EXPECT_EQ(pLow->PasteIntoTablature(pChord, &manager, &map), nullptr);
    manager.EndOperation();
    ASSERT_NE(pFret, nullptr);
    EXPECT_EQ(pFret->GetMidiKey(FALSE), 67);
    EXPECT_EQ(pFret->GetString(), 0);
    // Fret 15 for key 67 means an open string of 67 - 15 = 52.
    EXPECT_EQ(pFret->GetFret(), 15);
    EXPECT_EQ(pFret->GetVelocity(), 70);
    EXPECT_EQ(map.Find(pG->GetObjectId()), pFret);
    // The key no string plays leaves neither a fret number nor a pair.
    EXPECT_EQ(pChord->GetHeadCount(), 1);
    EXPECT_EQ(map.Find(pLow->GetObjectId()), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pChord->GetHeadCount(), 0);
    // As with PasteInto, nothing is pasted without a manager.
    EXPECT_EQ(pG->PasteIntoTablature(pChord, nullptr, &map), nullptr);
}

// A head whose image region spans x 100 .. 120 and y 200 .. 216: 20 wide,
// 16 high, centre (110, 208).
class HeadImageTest : public NoteHeadTest {
protected:
    static tagImageRegion Region(int nTop) { return tagImageRegion(0, RECT{100, nTop, 120, nTop + 16}); }
    // Both points are the same, so the end number passed along with such a line selects only the
    // side on which the window opens, not another point.
    static tagImageLine Line(int x, int y, int nOrientation = 0)
    {
        // The end looked at is the first point for end 1, the second for 0.
        return tagImageLine{POINT{x, y}, POINT{x, y}, nOrientation};
    }
};

TEST_F(HeadImageTest, ALineEndMatchesInsideTheWindowsOfTheHeadsRegion)
{
    CNoteChunk* pHead = Chord(0, 0x1000, {4})->GetFirstHead();
    int nDistance = -1;
    EXPECT_FALSE(pHead->MatchImagePoint(Line(110, 208), 1, nDistance)) << "no region";
    pHead->SetImageRegion(Region(200));
    struct Case {
        const char* pszName;
        int x, y, nOrientation, nEnd;
        BOOL bMatches;
        int nDistance;
    };
    // Sideways the window reaches three widths past the edge: 120 + 60 = 180 for end 0, 100 - 60 =
    // 40 for end 1. Upright it reaches 6/5 of the height on the side the orientation names, 16 * 6
    // / 5 = 19, so 216 + 19 = 235 below or 200 - 19 = 181 above, and half a height, 8, on the
    // other. The distance is squared from the centre, with the upright part doubled on the named
    // side: 235 is 27 below 208, which gives 54 * 54.
    const Case cases[] = {
        {"on the centre", 110, 208, 0, 1, TRUE, 0},
        {"three widths right, end 0", 180, 208, 0, 0, TRUE, 4900},
        {"further right, end 0", 181, 208, 0, 0, FALSE, 0},
        {"three widths left, end 1", 40, 208, 0, 1, TRUE, 4900},
        {"further left, end 1", 39, 208, 0, 1, FALSE, 0},
        {"far right, end 1: too far", 300, 208, 0, 1, FALSE, 0},
        {"below by 6/5 height, side below", 110, 235, 1, 1, TRUE, 54 * 54},
        {"lower still", 110, 236, 1, 1, FALSE, 0},
        {"above by half a height, side below", 110, 192, 1, 1, TRUE, 16 * 16},
        {"higher still", 110, 191, 1, 1, FALSE, 0},
        {"above by 6/5 height, side above", 110, 181, 0, 1, TRUE, 54 * 54},
        {"below by half a height, side above", 110, 224, 0, 1, TRUE, 16 * 16},
        {"lower still, side above", 110, 225, 0, 1, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        nDistance = -1;
        EXPECT_EQ(pHead->MatchImagePoint(Line(c.x, c.y, c.nOrientation), c.nEnd, nDistance), c.bMatches);
        if (c.bMatches) {
            EXPECT_EQ(nDistance, c.nDistance);
        }
    }
    // End 0 looks at the second point, end 1 at the first.
    const tagImageLine line{POINT{110, 208}, POINT{400, 208}, 0};
    // The first point lies on the centre. The second, at x 400, is beyond the 180 that end 0
    // allows.
    EXPECT_TRUE(pHead->MatchImagePoint(line, 1, nDistance));
    EXPECT_FALSE(pHead->MatchImagePoint(line, 0, nDistance));
}

TEST_F(HeadImageTest, TheStemAnswersItsNearestMatchingHead)
{
    CStemChunk* pStem = Chord(0, 0x1000, {4, 5});
    CNoteChunk* pLower = pStem->GetFirstHead();
    CNoteChunk* pUpper = pStem->GetLastHead();
    int nDistance = 0;
    // Heads without a region cannot match, and a search that finds nothing sets the distance to
    // INT_MAX, not leaving the caller's 0.
    EXPECT_EQ(pStem->FindHeadNearImagePoint(Line(130, 214), 1, nDistance), nullptr);
    EXPECT_EQ(nDistance, INT_MAX);
    pUpper->SetImageRegion(Region(200));
    pLower->SetImageRegion(Region(216));
    // The upper head's centre is (110, 208): 20 * 20 + 6 * 6 = 436. The lower one's is (110, 224),
    // and the point lies 10 above it on the doubled side: 400 + 20 * 20 = 800.
    EXPECT_EQ(pStem->FindHeadNearImagePoint(Line(130, 214), 1, nDistance), pUpper);
    EXPECT_EQ(nDistance, 436);
    // Here the lower head wins with 400 + 4 * 4 = 416 against 400 + 14 * 14 = 596.
    EXPECT_EQ(pStem->FindHeadNearImagePoint(Line(130, 222), 1, nDistance), pLower);
    EXPECT_EQ(pStem->FindHeadNearImagePoint(Line(500, 214), 1, nDistance), nullptr);
    EXPECT_EQ(nDistance, INT_MAX);
}

TEST_F(HeadImageTest, TheMeasureFindsTheNearestHeadAndSharesAChordBetweenTwoLines)
{
    CStemChunk* pStem = Chord(1, 0x1000, {4, 5});
    CNoteChunk* pLower = pStem->GetFirstHead();
    CNoteChunk* pUpper = pStem->GetLastHead();
    pUpper->SetImageRegion(Region(200));
    pLower->SetImageRegion(Region(216));
    CMeasure* pMeasure = grid.Measure(0, 1);
    const tagImageLine a = Line(130, 214); // 436 from the upper head, 800 from the lower
    const tagImageLine b = Line(130, 208); // 400 and 1424
    // Also nearest to the upper head, with 400 + 2 * 2 = 404, so it can serve as a second rival.
    const tagImageLine c = Line(130, 210);
    int nDistance = 0;

    EXPECT_EQ(pMeasure->FindNearestNoteHead(a, 1, FALSE, nDistance, {}), pUpper);
    EXPECT_EQ(nDistance, 436);
    // From the measure before, only with the neighbours.
    EXPECT_EQ(grid.Measure(0, 0)->FindNearestNoteHead(a, 1, FALSE, nDistance, {}), nullptr);
    EXPECT_EQ(nDistance, INT_MAX);
    EXPECT_EQ(grid.Measure(0, 0)->FindNearestNoteHead(a, 1, TRUE, nDistance, {}), pUpper);

    // One other line wants the same head: the pair nearest in sum.
    EXPECT_EQ(pMeasure->FindNearestNoteHead(a, 1, FALSE, nDistance, {a, b}), pLower);
    EXPECT_EQ(nDistance, 800);
    // Asked from b's side the same pairing must come out, or both lines would end at one head.
    EXPECT_EQ(pMeasure->FindNearestNoteHead(b, 1, FALSE, nDistance, {a, b}), pUpper);
    EXPECT_EQ(nDistance, 400);
    // Two others want it: the head stays as found.
    EXPECT_EQ(pMeasure->FindNearestNoteHead(a, 1, FALSE, nDistance, {b, c}), pUpper);
    EXPECT_EQ(nDistance, 436);
}

} // namespace
} // namespace tv
