/*
 * Checks stems, their note heads and their saved records by building small scores, changing them
 * and comparing the results with hand-worked numbers. Most tests place an event in a fresh grid,
 * fetch its stem by voice slot, add heads by step, and then query the stem, the heads or the
 * event. Clefs, key signatures and accidentals of a measure reach the heads once the measure has
 * resolved its clefs. The file tests write records into a memory writer, read them back, and link
 * the objects by id before using them. One test swaps the global settings and has to put the
 * previous ones back. Rules with many variants are kept as tables of cases run by one loop.
 */
#include "Score/StemChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "MIDI/MidiAccent.h"
#include "MIDI/MidiMordent.h"
#include "MIDI/MidiStaccatoTenuto.h"
#include "MIDI/MidiTremolo.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/ZuzObjectReader.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::WHOLE;

// The slot is the index of the stem's value in the list given to PlaceEvent: with {QUARTER,
// QUARTER} the stems are at 0 and 1. The cast gives null when the slot holds no stem, and the
// callers use the result unchecked, so place a stem there first.
CStemChunk* StemAt(CVerticalEventChunk* pEvent, int nSlot = 0)
{
    return dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot));
}

// The stem's playback groups in kind order: A7 accent of kind 7, S
// staccato, T tenuto, M14/M15 upper and lower mordent, R tremolo, U turn.
std::string Groups(const CStemChunk& stem)
{
    std::string text;
    for (int i = 0; i < stem.GetArticulationGroupCount(); ++i) {
        const CMidiArticulationGroup* pGroup = stem.GetArticulationGroup(i);
        // Each group must point back to the stem it was made for. The check is not fatal, so the
        // text is still built and the caller's comparison runs too.
        EXPECT_EQ(pGroup->GetChunk(), &stem);
        if (const auto* pAccent = dynamic_cast<const CMidiAccent*>(pGroup))
            text += "A" + std::to_string(pAccent->GetKind());
        else if (const auto* pLength = dynamic_cast<const CMidiStaccatoTenuto*>(pGroup))
            text += pLength->IsStaccato() ? "S" : "T";
        else if (const auto* pMordent = dynamic_cast<const CMidiMordent*>(pGroup))
            text += "M" + std::to_string(pMordent->GetKind());
        else if (dynamic_cast<const CMidiTremolo*>(pGroup) != nullptr)
            text += "R";
        else if (dynamic_cast<const CMidiTurn*>(pGroup) != nullptr)
            text += "U";
        // The blank is added even when no cast matched, so a group of an unexpected type shows up
        // as an extra space and fails the comparison. Expected texts therefore end in a blank, as
        // in "A6 A7 S T ".
        text += " ";
    }
    return text;
}

// Displaced flags of the heads, lowest first: 'L' left of the stem, 'R' right.
std::string Sides(const CStemChunk& stem)
{
    // One letter per head, so comparing the text also checks the number of heads and their order.
    std::string sides;
    for (int i = 0; i < stem.GetHeadCount(); ++i)
        sides += stem.GetHead(i)->IsDisplaced() ? 'L' : 'R';
    return sides;
}

// The head at the stem's starting end takes the normal side, left for an up stem and right for a
// down stem, and a neighbour one step away changes sides. Steps 4, 5, 6 give LRL counted from the
// bottom under an up stem, but RLR counted from the top under a down stem. Thirds stay on the
// normal side.
TEST(StemChunk, SecondsStandOnBothSidesOfTheStem)
{
    struct Case {
        // Steps in the order they are added, which need not be ascending: the second case adds the
        // upper head first and still expects the lowest head's letter first.
        std::vector<int> steps;
        BOOL bDown;
        const char* pszSides;
    };
    const Case cases[] = {
        {{0x8004, 0x8005}, FALSE, "LR"},
        {{0x8005, 0x8004}, TRUE, "LR"},
        {{0x8004, 0x8005, 0x8006}, FALSE, "LRL"},
        {{0x8004, 0x8005, 0x8006}, TRUE, "RLR"},
        {{0x8002, 0x8004, 0x8006}, FALSE, "LLL"},
        {{0x8002, 0x8004, 0x8006}, TRUE, "RRR"},
        // A step apart, but on another staff: no second.
        {{MakePitchPosition(0x8004, PITCH_SELECTOR_BELOW), 0x8005}, FALSE, "LL"},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps heads and ids of one case out of the next.
        TestGrid grid;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER});
        CStemChunk* pStem = StemAt(pEvent);
        int nId = 100;
        for (int nStep : c.steps)
            AddHead(pEvent, 0, ++nId, nStep);
        // The flip comes after the heads are in, so it has to lay out an existing chord again:
        // steps 4, 5, 6 go from LRL to RLR.
        if (c.bDown)
            pStem->FlipStem(nullptr, FALSE);
        EXPECT_EQ(pStem->IsStemDown(), c.bDown);
        EXPECT_EQ(Sides(*pStem), c.pszSides) << c.steps.front() << " down " << c.bDown;
        // Both answers follow from the expected text: "LLL" means left heads and no right ones,
        // "LR" means both.
        EXPECT_EQ(pStem->HasLeftHeads(), std::string(c.pszSides).find('L') != std::string::npos);
        EXPECT_EQ(pStem->HasRightHeads(), std::string(c.pszSides).find('R') != std::string::npos);
    }
}

// A position is a staff part plus a step. The own staff adds 0x80000, the staff below 0x10000 and
// the staff above 0x200000, so heads sort by staff first and by step within a staff.
TEST(StemChunk, HeadsSortByPositionAndGiveTheExtremes)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER});
    CStemChunk* pStem = StemAt(pEvent);
    AddHead(pEvent, 0, 3, 0x8006);
    CNoteChunk* pLow = AddHead(pEvent, 0, 4, 0x8001);
    // This head has the smallest step of the three, yet it must sort last, because its staff part
    // makes it 0x208000, above 0x88006.
    AddHead(pEvent, 0, 5, MakePitchPosition(0x8000, PITCH_SELECTOR_ABOVE));
    ASSERT_EQ(pStem->GetHeadCount(), 3);
    EXPECT_EQ(pStem->GetFirstHead(), pLow);
    // Step 0x8001 on the own staff: 0x80000 + 0x8001.
    EXPECT_EQ(pStem->GetLowestHeadPosition(), 0x88001);
    EXPECT_EQ(pStem->GetHighestHeadPosition(), 0x208000);
    EXPECT_EQ(pStem->IndexOfHead(pLow), 0);
    EXPECT_EQ(pStem->FindChildById(5), pStem->GetLastHead());
    // One head on the staff above is enough to make this false, although the other two are on the
    // stem's own staff.
    EXPECT_FALSE(pStem->IsOnOwnStaff());

    // Moving a head re-sorts the chord.
    pLow->SetPitch(nullptr, 0x88009, 0);
    // 0x88009 now lies above 0x88006 but still below 0x208000, so the head moves from index 0 to
    // index 1.
    EXPECT_EQ(pStem->GetHead(1), pLow);
    EXPECT_EQ(pStem->FindHeadAtPosition(0x88009), pLow);
    // Heads leave with their stem's chord.
    pLow->DeleteDirect();
    EXPECT_EQ(pStem->GetHeadCount(), 2);
    // Id 4 is the one pLow was added under; looking it up by id shows that the stem has dropped
    // the head from its list.
    EXPECT_EQ(pStem->FindChildById(4), nullptr);
}

// Ownership of a head travels in a unique_ptr: releasing takes it out of one stem, adopting hands
// it to another, and the raw pointer keeps naming the same object throughout.
TEST(StemChunk, ReleasedHeadsNameNoStemUntilAnotherStemAdoptsThem)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER, QUARTER});
    CStemChunk* pFirst = StemAt(pEvent, 0);
    CStemChunk* pSecond = StemAt(pEvent, 1);
    CNoteChunk* pLow = AddHead(pEvent, 0, 3, 0x8001);
    AddHead(pEvent, 0, 4, 0x8006);
    AddHead(pEvent, 1, 5, 0x8003);

    // A stem asked for a head that is not its own returns null and must leave that head where it
    // is, or the release from the true owner on the next line would fail.
    EXPECT_EQ(pSecond->ReleaseHead(pLow), nullptr);
    std::unique_ptr<CNoteChunk> pReleased = pFirst->ReleaseHead(pLow);
    // Fatal on failure, because the lines below go on to use and move the released head.
    ASSERT_EQ(pReleased.get(), pLow);
    EXPECT_EQ(pLow->GetStem(), nullptr);
    EXPECT_EQ(pFirst->GetHeadCount(), 1);
    // With 0x88001 gone, the remaining head becomes the lowest, so the extremes have to follow the
    // release.
    EXPECT_EQ(pFirst->GetLowestHeadPosition(), 0x88006);
    EXPECT_EQ(pSecond->AdoptHead(std::move(pReleased)), pLow);
    EXPECT_EQ(pLow->GetStem(), pSecond);
    // Adoption inserts by position: 0x8001 goes in front of the head at 0x8003 that was already
    // there.
    EXPECT_EQ(pSecond->GetFirstHead(), pLow);
    EXPECT_EQ(pSecond->GetHeadCount(), 2);
}

// Vertical coordinates are positions times 256, so one step is 256 units. The stem length is
// signed, positive upwards, and is measured from the highest head for an up stem and from the
// lowest head for a down stem.
TEST(StemChunk, DirectionLengthAndVerticalExtent)
{
    CStemChunk quarter(1, QUARTER);
    // 1792 is seven steps of 256.
    EXPECT_EQ(quarter.GetStemLength(), 1792);
    EXPECT_FALSE(quarter.IsStemDown());
    CStemChunk whole(2, WHOLE);
    EXPECT_EQ(whole.GetStemLength(), 0);
    // A length of zero counts as down, so IsStemDown alone does not prove that a stem is drawn.
    EXPECT_TRUE(whole.IsStemDown());

    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER});
    CStemChunk* pStem = StemAt(pEvent);
    AddHead(pEvent, 0, 3, 0x8002);
    AddHead(pEvent, 0, 4, 0x8006);
    // The tip lies seven steps over the highest head, while the bottom is the lowest head itself,
    // since an up stem does not reach below the chord.
    EXPECT_EQ(pStem->GetTopY(FALSE), 0x88006 * 256 + 1792);
    EXPECT_EQ(pStem->GetBottomY(FALSE), 0x88002 * 256);
    EXPECT_EQ(pStem->GetStemEndY(), 0x88006 * 256 + 1792);
    // Halfway between 0x88002 and 0x88006. These position queries look at the heads and leave the
    // stem's length out.
    EXPECT_EQ(pStem->GetMiddlePosition(), 0x88004);
    EXPECT_EQ(pStem->GetTopPosition(), 0x88006);
    EXPECT_EQ(pStem->GetBottomPosition(), 0x88002);

    // Flipping negates the length and moves the tip to the other end of the chord: it now hangs
    // 1792 below 0x88002, and the top falls back to the highest head.
    pStem->FlipStem(nullptr, FALSE);
    EXPECT_TRUE(pStem->IsStemDown());
    EXPECT_EQ(pStem->GetStemLength(), -1792);
    EXPECT_EQ(pStem->GetTopY(FALSE), 0x88006 * 256);
    EXPECT_EQ(pStem->GetBottomY(FALSE), 0x88002 * 256 - 1792);
    EXPECT_EQ(pStem->GetStemEndY(), 0x88002 * 256 - 1792);
}

// Flags reach from the stem's tip six steps toward the heads, one step more
// for every two values beyond the eighth; longer values have none.
TEST(StemChunk, TheFlagBandRunsFromTheTipTowardTheHeads)
{
    TestGrid grid;
    struct Case {
        int nNoteValue;
        BOOL bDown;
        int nTop;
        int nBottom;
    };
    // Tips of a chord on steps 2 and 6: the default length of 1792 added to the highest head, or
    // taken from the lowest once the stem is flipped.
    constexpr int TIP_UP = 0x88006 * 256 + 1792;
    constexpr int TIP_DOWN = 0x88002 * 256 - 1792;
    // The band is 6 + (value - 5) / 2 steps high, in whole numbers. Values 5 and 6 give 6 steps or
    // 1536, values 7 and 8 give 7 steps or 1792, and value 9 gives 8 steps or 2048. For a down
    // stem the tip is the bottom of the band, so the height is added to get the top.
    const Case cases[] = {
        {QUARTER, FALSE, 0, 0},
        {5, FALSE, TIP_UP, TIP_UP - 1536},
        {6, FALSE, TIP_UP, TIP_UP - 1536},
        {7, FALSE, TIP_UP, TIP_UP - 1792},
        {9, FALSE, TIP_UP, TIP_UP - 2048},
        {5, TRUE, TIP_DOWN + 1536, TIP_DOWN},
        {8, TRUE, TIP_DOWN + 1792, TIP_DOWN},
    };
    int nId = 1;
    for (const Case& c : cases) {
        // Names the case as value and direction in one number: 51 is value 5 with the stem down.
        SCOPED_TRACE(c.nNoteValue * 10 + c.bDown);
        // The cases share one grid here, so the running number gives every event its own place and
        // id, and the heads below their own ids from it as well.
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000 * nId, nId, {c.nNoteValue});
        AddHead(pEvent, 0, 100 + nId, 0x8002);
        AddHead(pEvent, 0, 200 + nId, 0x8006);
        ++nId;
        CStemChunk* pStem = StemAt(pEvent);
        if (c.bDown)
            pStem->FlipStem(nullptr, FALSE);
        EXPECT_EQ(pStem->GetFlagTopY(), c.nTop);
        EXPECT_EQ(pStem->GetFlagBottomY(), c.nBottom);
    }
}

TEST(StemChunk, DraggingTheStemEndSetsLengthAndDirection)
{
    // The pool outlives the chunks, which give their slots back when they go.
    scoretest::TestHotSpotPool pool;
    // Declared after the pool on purpose: locals are destroyed in reverse order, so the grid and
    // its chunks go first.
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER});
    CStemChunk* pStem = StemAt(pEvent);
    AddHead(pEvent, 0, 3, 0x8002);
    AddHead(pEvent, 0, 4, 0x8006);
    std::vector<int> spotSlots;
    const CLayoutCell cell(700);
    pStem->AddHotSpots(pool, spotSlots, &cell);
    // The heads take their pitch handles at their own items.
    ASSERT_EQ(pool.made.size(), 1u);
    // The handle sits at the stem's tip, so its stored value must agree with the computed end.
    EXPECT_EQ(pool.made[0].nValue, pStem->GetStemEndY());
    EXPECT_EQ(pool.made[0].nSubKind, CStemChunk::HOT_SPOT_STEM_END);

    const scoretest::TestHotSpot handle(CStemChunk::HOT_SPOT_STEM_END);
    // The pointer is three steps above the highest head, 0x88009 against 0x88006, so the length
    // becomes 3 * 256 = 768.
    pStem->MoveToX(handle, 700, 0x88009 * 256, nullptr);
    EXPECT_EQ(pStem->GetStemLength(), 768);
    // Three steps below the lowest head, 0x87FFF against 0x88002, gives -768. Dragging past the
    // other end of the chord thus turns the stem.
    pStem->MoveToX(handle, 700, 0x87FFF * 256, nullptr);
    EXPECT_EQ(pStem->GetStemLength(), -768);
    EXPECT_TRUE(pStem->IsStemDown());
    // A point between the lowest and the highest head gives no usable tip, so length and direction
    // stay as they were.
    pStem->MoveToX(handle, 700, 0x88004 * 256, nullptr);
    EXPECT_EQ(pStem->GetStemLength(), -768);

    // A whole note has no stem to drag.
    CStemChunk whole(9, WHOLE);
    whole.AddHotSpots(pool, spotSlots, &cell);
    // The count is still the one from the quarter's stem: the whole note added no handle.
    EXPECT_EQ(pool.made.size(), 1u);
}

// A mark's byte holds its side as a sign: SetArticulation with TRUE stores -1, the side above.
// Turn and mordent exclude each other, so setting one has to clear the other together with its
// accidental.
TEST(StemChunk, ArticulationTypesKeepOneOrnament)
{
    CStemChunk stem(1);
    const CStemChunk::Articulations defaults = CStemChunk::GetDefaultArticulations();
    EXPECT_EQ(stem.GetArticulations(), defaults);
    EXPECT_EQ(defaults[CStemChunk::artStaccatoLength], 50);
    EXPECT_EQ(defaults[CStemChunk::artTenutoLengthening], 30);
    EXPECT_EQ(defaults[CStemChunk::artAccentStrength], 15);

    // Set on one side and then on the other: the second call must replace the first mark, not add
    // to it or remove it.
    stem.SetArticulation(nullptr, CStemChunk::typeStaccato, FALSE);
    stem.SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
    // The block holds unsigned bytes, so -1 is stored as 255 and has to be cast back before it
    // compares equal.
    EXPECT_EQ(static_cast<signed char>(stem.GetArticulations()[CStemChunk::artStaccato]), -1);
    stem.SetArticulation(nullptr, CStemChunk::typeTremolo3, FALSE);
    EXPECT_EQ(stem.GetArticulations()[CStemChunk::artTremoloStrokes], 3);
    stem.SetArticulation(nullptr, CStemChunk::typeUpBow, FALSE);
    // Bowing keeps codes in its byte in place of a sign: 254 for up bow here, and 255 for down bow
    // in the zone table further on.
    EXPECT_EQ(stem.GetArticulations()[CStemChunk::artBowing], 254);

    // A turn with a sharp is written as a whole block, to give the mordent below something to
    // displace.
    CStemChunk::Articulations block = stem.GetArticulations();
    block[CStemChunk::artTurn] = 1;
    block[CStemChunk::artFirstOrnamentAccidental] = CNoteChunk::accSharp;
    stem.ChangeArticulations(nullptr, block);
    stem.SetArticulation(nullptr, CStemChunk::typeMordent, TRUE);
    EXPECT_EQ(stem.GetArticulations()[CStemChunk::artTurn], 0);
    EXPECT_EQ(stem.GetArticulations()[CStemChunk::artFirstOrnamentAccidental], 0);
    EXPECT_EQ(static_cast<signed char>(stem.GetArticulations()[CStemChunk::artMordent]), -1);
    // The playback percentages are stem parameters 6 to 8.
    stem.ChangeParam(nullptr, CStemChunk::paramStaccatoLength, 0x80 + 50);
    // 0x80 + 50 is 178, more than a signed byte can hold, so the value must be carried as unsigned
    // all the way.
    EXPECT_EQ(stem.GetArticulations()[CStemChunk::artStaccatoLength], 0x80 + 50);
    EXPECT_EQ(stem.GetParam(CStemChunk::paramAccentStrength), 15);
}

// The articulation defaults are internal settings, as the application
// declares them and the stem dialog's "for all future files" stores them; a
// visible item of the same id is not theirs.
TEST(StemChunk, NewChunksTakeThePlaybackPercentagesFromTheInternalSettings)
{
    // The settings are global, and the owner below is a local object. The previous pointer must be
    // back in place before this function ends, or later tests would reach into a destroyed owner.
    // The checks here are all non-fatal, so a failing one still gets to the restoring line.
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner owner;
    owner.CreateVisibleSet(false);
    owner.CreateInternalSet(false);
    // By the checks below, 1068 feeds the staccato length, 1065 the accent strength and 1066 the
    // fermata tempo.
    for (const auto& [nId, nValue] : {std::pair{1068u, 60}, std::pair{1065u, 0x80 + 20}, std::pair{1066u, 75}}) {
        auto pItem = std::make_unique<CPropertyItem_int>(nId);
        pItem->Init(nValue, false);
        owner.GetInternalSet()->AddItem(std::move(pItem));
    }
    // Same id as the tenuto setting, but in the visible set. If the lookup searched that set too,
    // the tenuto lengthening would come out as 99 and not 30.
    auto pDecoy = std::make_unique<CPropertyItem_int>(1064u);
    pDecoy->Init(99, false);
    owner.GetVisibleSet()->AddItem(std::move(pDecoy));
    SetSettings(&owner);

    // Setting 1064 is not an internal item: its factory value.
    CStemChunk::Articulations block = CStemChunk::GetDefaultArticulations();
    EXPECT_EQ(block[CStemChunk::artStaccatoLength], 60);
    EXPECT_EQ(block[CStemChunk::artTenutoLengthening], 30);
    EXPECT_EQ(block[CStemChunk::artAccentStrength], 0x80 + 20);
    // A new stem must start with the same block that the static function reports.
    EXPECT_EQ(CStemChunk(1).GetArticulations(), block);
    EXPECT_EQ(CStemChunk(2).GetFermataTempo(), 75);
    // Rests read the same fermata setting as stems.
    EXPECT_EQ(CRestChunk(3).GetFermataTempo(), 75);

    // A value stored later reaches the next new chunk.
    owner.SetInt(1068, 0x80 + 40);
    owner.SetInt(1066, 30);
    // The new value shows in a chunk built after the change, so the settings are read at
    // construction and not cached from the first use.
    block = CStemChunk(4).GetArticulations();
    EXPECT_EQ(block[CStemChunk::artStaccatoLength], 0x80 + 40);
    EXPECT_EQ(CRestChunk(5).GetFermataTempo(), 30);

    // Without settings: the factory values.
    SetSettings(nullptr);
    block = CStemChunk::GetDefaultArticulations();
    EXPECT_EQ(block[CStemChunk::artStaccatoLength], 50);
    EXPECT_EQ(block[CStemChunk::artAccentStrength], 15);
    EXPECT_EQ(CStemChunk(6).GetFermataTempo(), 50);
    SetSettings(pPrevious);
}

TEST(StemChunk, EveryMarkMakesItsPlaybackGroupInPlaybackOrder)
{
    // One stem serves all cases, so each case also checks that the groups of the case before it
    // are gone.
    CStemChunk stem(1);
    EXPECT_EQ(Groups(stem), "");
    // Bytes 0 .. 9 as stored; the groups follow the block, in playback order
    // whatever the order the marks were set in.
    struct Case {
        std::array<int, 10> marks;
        const char* pExpected;
    };
    // Byte 9 with 1 or 2 gives accent kind 4 or 5. In the second row it comes last in the block
    // but sounds first, before the tremolo of byte 7 and the turn of byte 3, so the order goes by
    // kind and not by byte. The sign does not matter for playback: -1 in byte 0 still makes a
    // staccato.
    const Case cases[] = {
        {{-1, 1, -1, 0, 1, 0, 0, 0, 0, 0}, "A6 A7 S T "},
        {{0, 0, 0, -1, 0, 0, 0, 2, 255, 1}, "A4 R U "},
        {{0, 0, 0, 0, 0, 1, -1, 0, 0, 2}, "A5 M14 M15 "},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "M14 "}, // byte 5: upper neighbour
        {{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "M15 "},
        {{0, 0, 0, 0, 0, 0, 0, 0, 254, 0}, ""}, // bowing plays nothing
    };
    for (const Case& c : cases) {
        // Starting from the stem's own block keeps the percentages in bytes 10 to 12, while bytes
        // 0 to 9 are all overwritten, so no mark of the previous case remains.
        CStemChunk::Articulations block = stem.GetArticulations();
        for (size_t i = 0; i < c.marks.size(); ++i)
            block[i] = static_cast<BYTE>(c.marks[i]);
        stem.ChangeArticulations(nullptr, block);
        EXPECT_EQ(Groups(stem), c.pExpected);
    }
}

// Zones: above for negative marks, bowing, sforzato and a negative
// fermata; below for positive marks and a positive fermata. The tool under
// the pointer is the first mark of the zone.
TEST(StemChunk, MarkZonesAndTheirTools)
{
    constexpr WORD ABOVE = CDisplayItem::flagZoneAbove;
    constexpr WORD BELOW = CDisplayItem::flagZoneBelow;
    struct Case {
        std::array<int, 10> marks;
        int nFermata;
        BOOL bAbove, bBelow;
        int nAboveTool, nBelowTool;
    };
    // Rows with several marks in one zone fix the order of precedence: staccato before tenuto, a
    // bowing before sforzato, and the fermata before sforzato. In the third row the signs differ,
    // so the two marks land in different zones and each is the tool of its own.
    const Case cases[] = {
        {{}, 0, FALSE, FALSE, 0, 0},
        {{-1, 0, 0, 0, -1, 0, 0, 0, 0, 0}, 0, TRUE, FALSE, TOOL_STACCATO, 0},
        {{1, 0, 0, 0, -1, 0, 0, 0, 0, 0}, 0, TRUE, TRUE, TOOL_TENUTO, TOOL_STACCATO},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, FALSE, TRUE, 0, TOOL_TURN},
        {{0, 0, 0, 0, 0, 0, 0, 0, 254, 0}, 0, TRUE, FALSE, TOOL_UP_BOW, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 255, 1}, 0, TRUE, FALSE, TOOL_DOWN_BOW, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, TRUE, FALSE, TOOL_SFORZANDO, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -1, TRUE, FALSE, TOOL_FERMATA, 0},
        {{0, 0, 0, 0, 0, 0, 0, 3, 0, 0}, 1, FALSE, TRUE, 0, TOOL_FERMATA}, // tremolo strokes have no zone
    };
    for (const Case& c : cases) {
        // Value 5 is an eighth, which is what the last check of the loop relies on.
        CStemChunk stem(1, 5);
        CStemChunk::Articulations block = stem.GetArticulations();
        for (size_t i = 0; i < c.marks.size(); ++i)
            block[i] = static_cast<BYTE>(c.marks[i]);
        stem.ChangeArticulations(nullptr, block);
        // The fermata is kept apart from the articulation block and so needs its own call; its
        // sign chooses the zone in the same way.
        stem.ChangeFermata(nullptr, c.nFermata);
        EXPECT_EQ(stem.HasZoneAbove(), c.bAbove);
        EXPECT_EQ(stem.HasZoneBelow(), c.bBelow);
        EXPECT_EQ(stem.GetToolId(ABOVE), c.nAboveTool);
        EXPECT_EQ(stem.GetToolId(BELOW), c.nBelowTool);
        // With no zone flag the pointer is on the chord itself, and the tool is that of the note
        // value, whatever marks the case has set.
        EXPECT_EQ(stem.GetToolId(WORD{0}), TOOL_NOTE_EIGHTH);
    }
}

TEST(StemChunk, ZonesAreHitAreasAboveAndBelowTheChord)
{
    // The pool outlives the stem, which withdraws its items when it goes.
    CDisplayItemPool pool;
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 5, {QUARTER});
    AddHead(pEvent, 0, 501, 0x8004);
    CStemChunk* pStem = StemAt(pEvent);
    // TRUE puts the accent above and FALSE puts the tenuto below, so both zones exist and both get
    // an item.
    pStem->SetArticulation(nullptr, CStemChunk::typeAccent, TRUE);
    pStem->SetArticulation(nullptr, CStemChunk::typeTenuto, FALSE);
    std::vector<int> items;
    pStem->AddHitAreas(pool, 256, 1000, items);
    // The stem's own item, the two zones, then the head's.
    ASSERT_EQ(items.size(), 4u);
    const CDisplayItem* pChord = pool.GetItem(items[0]);
    const CDisplayItem* pAbove = pool.GetItem(items[1]);
    const CDisplayItem* pBelow = pool.GetItem(items[2]);
    EXPECT_EQ(pool.GetItem(items[3])->GetChunk(), pStem->GetHead(0));
    EXPECT_EQ(pChord->GetFlags(), 0);
    EXPECT_EQ(pAbove->GetFlags(), CDisplayItem::flagZoneAbove);
    EXPECT_EQ(pBelow->GetFlags(), CDisplayItem::flagZoneBelow);
    // Items span from the lower word (top) to the higher (bottom).
    EXPECT_EQ(pAbove->GetTop(), pStem->GetTopY(FALSE) + 512);
    EXPECT_EQ(pAbove->GetBottom(), pStem->GetTopY(FALSE) + 1536);
    EXPECT_EQ(pBelow->GetTop(), pStem->GetBottomY(FALSE) - 1280);
    EXPECT_EQ(pBelow->GetBottom(), pStem->GetBottomY(FALSE) - 256);
    // The zones take their width from the chord's own item.
    EXPECT_EQ(pAbove->GetLeft(), pChord->GetLeft());
    EXPECT_EQ(pBelow->GetRight(), pChord->GetRight());
}

// Inserting is judged by the kind of tool, while removing depends on what the stem carries at that
// moment.
TEST(StemChunk, ToolsTheStemAcceptsAndMatches)
{
    constexpr DWORD INSERT = 0x10;
    constexpr DWORD REMOVE = 0x40;
    // A quarter with two dots; the dots decide the double dot answers below.
    CStemChunk stem(1, 4, 2);
    stem.SetArticulation(nullptr, CStemChunk::typeSforzato, FALSE);
    struct Case {
        DWORD dwFlags;
        int nTool;
        DWORD dwModifiers;
        BOOL bExpected;
    };
    // The stem has two dots and a sforzato, so removing accepts those two tools and refuses
    // staccato and fermata, which it lacks. A cluster can be inserted but not removed, and a clef
    // is refused on plain insertion.
    const Case cases[] = {
        {0, TOOL_TREBLE_CLEF, 1, TRUE},
        {INSERT | 0x10000, 0, 0, TRUE},
        {INSERT, TOOL_CLUSTER, 0, TRUE},
        {INSERT, TOOL_UP_BOW, 0, TRUE},
        {INSERT, TOOL_LAST_DYNAMICS_LINE, 0, TRUE},
        {INSERT, TOOL_DOT, 0, TRUE},
        {INSERT, TOOL_TREBLE_CLEF, 0, FALSE},
        {INSERT, TOOL_TWO_NOTE_TREMOLO_1, 0, FALSE},
        {REMOVE, 0, 0, TRUE},
        {REMOVE, TOOL_DOUBLE_DOT, 0, TRUE},
        {REMOVE, TOOL_SFORZANDO, 0, TRUE},
        {REMOVE, TOOL_STACCATO, 0, FALSE},
        {REMOVE, TOOL_FERMATA, 0, FALSE},
        {REMOVE, TOOL_CLUSTER, 0, FALSE},
        {0x400, TOOL_TREBLE_CLEF, 0, TRUE},
        {0x20, TOOL_TREBLE_CLEF, 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stem.AcceptsTool(nullptr, c.dwFlags, c.nTool, c.dwModifiers), c.bExpected)
            << std::hex << c.dwFlags << std::dec << " " << c.nTool;

    const CToolPaletteState& state = GetToolPaletteState();
    EXPECT_EQ(stem.GetMatchingToolIdA(state), 0);
    EXPECT_EQ(stem.GetMatchingToolIdB(state), 0);
    EXPECT_EQ(stem.GetMatchingToolIdC(state), TOOL_DOUBLE_DOT);
    stem.SetArticulation(nullptr, CStemChunk::typeMordent, TRUE);
    // The dots have not changed since the check above: adding the mordent alone turns the answer
    // from double dot to 0.
    EXPECT_EQ(stem.GetMatchingToolIdC(state), 0);
    EXPECT_EQ(CStemChunk(2, 4, 1).GetMatchingToolIdC(state), TOOL_DOT);
    EXPECT_EQ(CStemChunk(3, 4, 0).GetMatchingToolIdC(state), 0);
}

// A measure with a clef at its start and a signature of two sharps, D major, so F and C are raised
// unless an accidental says otherwise. Step 0x8000 is the bottom line, E4, MIDI key 64.
class StemKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        InsertClefDirectly(measure, 0, 1);
        InsertKeySignatureDirectly(measure, 2)->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
        // Called last, when the clef and the key signature are both in the measure.
        measure->ResolveClefs();
    }

    TestGrid grid;
    // Initialised from the grid, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    CMeasure* measure = grid.Measure(0, 0);
};

// A head takes its own accidental first, then an earlier one on the same step in the measure, then
// the key signature. An accidental holds for its own octave only: F5 natural in the first event
// leaves F4 in the second at 66, while the signature applies in every octave.
TEST_F(StemKeyTest, HeadsSoundFromClefKeyAndEarlierAccidentals)
{
    CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    // Later in the same measure than the first event, so it inherits that event's accidentals.
    CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x3000, 4, {QUARTER});
    struct Case {
        CVerticalEventChunk* pEvent;
        int nStep;
        int nAccidental;
        int nKey;
    };
    const Case cases[] = {
        {pFirst, 0x8000, CNoteChunk::accNone, 64},                                     // E4
        {pFirst, 0x7FFE, CNoteChunk::accNone, 61},                                     // C#4: the key holds in every octave
        {pFirst, 0x8008, CNoteChunk::accNatural, 77},                                  // F5 natural
        {pFirst, 0x8004, CNoteChunk::accFlat, 70},                                     // Bb4
        {pFirst, 0x8006, CNoteChunk::accSharp + CNoteChunk::accParentheses, 74},       // (#)D5 sounds D5
        {pFirst, 0x8002, CNoteChunk::accDoubleSharp, 69},                              // G##4
        {pSecond, 0x8008, CNoteChunk::accNone, 77},                                    // F5: the natural holds
        {pSecond, 0x8001, CNoteChunk::accNone, 66},                                    // F#4 from the key
        {pSecond, 0x8004, CNoteChunk::accNone, 70},                                    // B4: the flat holds
        {pSecond, 0x8006, CNoteChunk::accNone, 74},                                    // D5: a bracket is no accidental
        {pSecond, 0x8005, CNoteChunk::accNone, 73},                                    // C#5 from the key
    };
    std::vector<CNoteChunk*> heads;
    int nId = 100;
    for (const Case& c : cases)
        heads.push_back(AddHead(c.pEvent, 0, ++nId, c.nStep, c.nAccidental));
    // Checked in a second pass, once all heads of both events stand, so each key is worked out
    // from the complete measure.
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(heads[i]->GetMidiKey(FALSE), cases[i].nKey) << "case " << i;
}

// An event reads its heads in the last clef before it, so the same step 0x8000 sounds differently
// on either side of the change.
TEST_F(StemKeyTest, AClefChangeInsideTheMeasureGovernsTheEventsAfterIt)
{
    CVerticalEventChunk* pBefore = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    CVerticalEventChunk* pAfter = PlaceEvent(measure, 0x6000, 4, {QUARTER});
    CNoteChunk* pTreble = AddHead(pBefore, 0, 31, 0x8000);
    CNoteChunk* pBass = AddHead(pAfter, 0, 41, 0x8000);
    // 0x4000 lies between the events at 0x1000 and 0x6000, so the first keeps the start clef.
    CClefChunk* pClef = InsertClefDirectly(measure, 0x4000, 5);
    pClef->SetKind(CClefChunk::kindBass);
    // The events are linked to their clefs again here, after the new clef has both its place and
    // its kind.
    measure->ResolveClefs();
    EXPECT_EQ(pAfter->GetClef(), pClef);
    EXPECT_EQ(pTreble->GetMidiKey(FALSE), 64);
    // The bottom line of the bass clef is G2, key 43.
    EXPECT_EQ(pBass->GetMidiKey(FALSE), 43);
    // The treble bottom line has diatonic number 37; G2 lies twelve steps below E4, and 37 - 12 =
    // 25.
    EXPECT_EQ(pBass->ComputeDiatonic(), 25);

    // The clef going hands the event back to the measure's start clef.
    DeleteClefDirectly(pClef);
    // No call to ResolveClefs comes in between: removing the clef has to give the event its new
    // clef by itself.
    EXPECT_EQ(pAfter->GetClef(), measure->GetStartClef());
    EXPECT_EQ(pBass->GetMidiKey(FALSE), 64);
}

// The reverse of the reading test: from a MIDI key the head finds a step and writes an accidental
// only where the key signature and earlier accidentals do not already give the pitch.
TEST_F(StemKeyTest, KeysAreWrittenAsPitchAndTheAccidentalTheStateLacks)
{
    CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    // The flat stays in force on step 0x8004, which is why a plain B4 in the later event needs a
    // natural.
    AddHead(pFirst, 0, 31, 0x8004, CNoteChunk::accFlat); // Bb4
    CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x3000, 4, {QUARTER});
    struct Case {
        int nKey;
        int nStep;
        int nAccidental;
    };
    const Case cases[] = {
        {66, 0x8001, CNoteChunk::accNone},    // F#4: the key gives the sharp
        {65, 0x8001, CNoteChunk::accNatural}, // F4 against the key's sharp
        {71, 0x8004, CNoteChunk::accNatural}, // B4 after the Bb of the measure
        {70, 0x8003, CNoteChunk::accSharp},   // D major spells A#4, not Bb4
        {64, 0x8000, CNoteChunk::accNone},    // E4
        {68, 0x8002, CNoteChunk::accSharp},   // G#4 spelled in D major
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKey);
        // The starting step 0x7000 lies far outside the expected range, so a position that was not
        // rewritten cannot pass by chance.
        CNoteChunk* pHead = AddHead(pSecond, 0, 41, 0x7000);
        pHead->SetPitchFromMidiKey(c.nKey, nullptr);
        EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(c.nStep));
        EXPECT_EQ(pHead->GetAccidental(), c.nAccidental);
        // Reading the result back must give the key that was asked for, so writing and sounding
        // agree.
        EXPECT_EQ(pHead->GetMidiKey(FALSE), c.nKey);
        // Removes the head before the next case, so that its accidental cannot influence the
        // spelling and id 41 is free again.
        pHead->DeleteDirect();
    }
}

// Alterations as the accidentals of the measure leave them after each
// event's own: what a save writes and a load recomputes.
TEST(NoteChunk, AlterationIsTheStateAfterTheEventsOwnAccidentals)
{
    struct Case {
        const char* pszName;
        int nKeyCount;
        int nKeyKind;
        int nEarlierAccidental; // on F4 in an event before; -1: none
        int nStep;
        int nAccidental;
        int nAlteration;
    };
    // An accidental replaces the alteration of the signature and is not added to it: under seven
    // flats a plain F has -1, but F with a sharp has 1, not 0.
    const Case cases[] = {
        {"F#4 at the start of a C major bar", 0, 0, -1, 0x8001, CNoteChunk::accSharp, 1},
        {"F natural after F#", 0, 0, CNoteChunk::accSharp, 0x8001, CNoteChunk::accNatural, 0},
        {"F after F# keeps the sharp", 0, 0, CNoteChunk::accSharp, 0x8001, CNoteChunk::accNone, 1},
        {"G##4", 0, 0, -1, 0x8002, CNoteChunk::accDoubleSharp, 2},
        {"F#4 under seven flats", 7, CKeySignatureChunk::KIND_FLATS, -1, 0x8001, CNoteChunk::accSharp, 1},
        {"F4 under seven flats", 7, CKeySignatureChunk::KIND_FLATS, -1, 0x8001, CNoteChunk::accNone, -1},
        {"a bracketed sharp alters nothing", 0, 0, -1, 0x8001, CNoteChunk::accSharp + CNoteChunk::accParentheses, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TestGrid grid;
        CMeasure* measure = grid.Measure(0, 0);
        InsertClefDirectly(measure, 0, 1);
        if (c.nKeyCount != 0)
            InsertKeySignatureDirectly(measure, 2)->Set(c.nKeyCount, c.nKeyKind, FALSE);
        // The earlier accidental stands on F4, the step most cases test, in an event before the
        // tested one.
        if (c.nEarlierAccidental != -1)
            AddHead(PlaceEvent(measure, 0x1000, 3, {QUARTER}), 0, 31, 0x8001, c.nEarlierAccidental);
        CNoteChunk* pHead = AddHead(PlaceEvent(measure, 0x3000, 4, {QUARTER}), 0, 41, c.nStep, c.nAccidental);
        measure->ResolveClefs();
        EXPECT_EQ(pHead->GetAlteration(), c.nAlteration);
        // F4, step 0x8001, has diatonic number 38, so G4 has 39. The number counts steps alone and
        // ignores the accidental.
        EXPECT_EQ(pHead->GetDiatonic(), c.nStep - 0x8001 + 38);
        // A copy recomputes and writes the same.
        const std::vector<BYTE> body = scoretest::RecordBody(*pHead);
        CZuzWriter copy{CString()};
        pHead->WriteRecord(copy, TRUE);
        EXPECT_EQ(pHead->GetAlteration(), c.nAlteration);
        // Writing a copy must leave the head as it was, so the record body made afterwards has to
        // match the one made before.
        EXPECT_EQ(scoretest::RecordBody(*pHead), body);
    }
}

// Covers the walk from head to head, the image widths, and the difference between keys worked out
// on demand and keys kept in the heads.
TEST(StemChunk, HeadQueriesForEventsAndMeasures)
{
    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 0);
    InsertClefDirectly(measure, 0, 1);
    measure->ResolveClefs();
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    CStemChunk* pStem = StemAt(pEvent);
    CNoteChunk* pHigh = AddHead(pEvent, 0, 31, 0x8004);
    CNoteChunk* pLow = AddHead(pEvent, 0, 32, 0x8000);
    pLow->SetImageRegion(tagImageRegion(0, RECT{100, 10, 130, 20}));
    pHigh->SetImageRegion(tagImageRegion(0, RECT{200, 10, 226, 20}));
    AddHead(pEvent, 0, 33, 0x8002);

    // Null means "before the first head", so a loop can begin with null and run upwards until it
    // gets null back.
    EXPECT_EQ(pStem->GetNextHead(nullptr), pLow);
    EXPECT_EQ(pStem->GetNextHead(pLow)->GetObjectId(), 33);
    EXPECT_EQ(pStem->GetNextHead(pHigh), nullptr);
    CNoteChunk stranger(99);
    // A head that is not in this chord has no successor here; the answer is null, not the first
    // head.
    EXPECT_EQ(pStem->GetNextHead(&stranger), nullptr);

    // Starting values other than zero show that the call adds to the totals and does not reset
    // them.
    int nSum = 5, nCount = 1;
    pStem->SumHeadImageWidths(nSum, nCount);
    // The regions are 30 and 26 wide. The third head has no region, so it adds neither width nor
    // count: 61 in all, and 1 + 2 = 3.
    EXPECT_EQ(nSum, 5 + 30 + 26);
    EXPECT_EQ(nCount, 3);

    std::vector<std::pair<CNoteChunk*, int>> pairs;
    pStem->CollectHeadKeyPairs(pairs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(pLow, 64));
    EXPECT_EQ(pairs[2], std::make_pair(pHigh, 71));
    // The cache holds what was last stored until the keys are refreshed.
    std::vector<int> keys;
    pStem->CollectHeadKeys(keys);
    // Nothing has stored keys in these heads yet, so the cached ones are 0 although the pairs
    // above already gave 64 and 71.
    EXPECT_EQ(keys, std::vector<int>(3, 0));
    pStem->UpdateHeadKeys();
    keys.clear();
    pStem->CollectHeadKeys(keys);
    EXPECT_EQ(keys, (std::vector<int>{64, 67, 71}));

    // The three kinds scale by 0.75, 1.75 and 1.5, and fractions are cut off: 101 * 1.5 = 151.5
    // becomes 151.
    EXPECT_EQ(CNoteChunk::ScaleHeadWidth(100, 1), 75);
    EXPECT_EQ(CNoteChunk::ScaleHeadWidth(100, 2), 175);
    EXPECT_EQ(CNoteChunk::ScaleHeadWidth(101, 0), 151);
}

// A chord is recognised by its heads: their regions make the stem's, and
// its edges; the stem's own region counts only when no head has one.
TEST(StemChunk, TheImageOfAChordIsThatOfItsRecognisedHeads)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER, QUARTER});
    CStemChunk* pStem = StemAt(pEvent);
    AddHead(pEvent, 0, 31, 0x8000)->SetImageRegion(tagImageRegion(2, RECT{100, 10, 130, 20}));
    AddHead(pEvent, 0, 32, 0x8004)->SetImageRegion(tagImageRegion(2, RECT{200, 0, 226, 12}));
    AddHead(pEvent, 0, 33, 0x8002);
    // The event sees the chord although its stem was not recognised.
    EXPECT_EQ(pEvent->GetImageLeft(), 100);
    EXPECT_EQ(pEvent->GetImageRight(), 226);
    EXPECT_EQ(pEvent->GetImageTop(), 0);
    EXPECT_EQ(pEvent->GetImageBottom(), 20);

    pStem->SetImageRegion(tagImageRegion(2, RECT{50, 5, 60, 40}));
    tagImageRegion region;
    pStem->GetImageRegion(region);
    EXPECT_EQ(region.page, 2);
    // The whole region joins the stem's own rectangle with those of the heads: left 50 and bottom
    // 40 come from the stem, top 0 and right 226 from the upper head.
    EXPECT_EQ(std::vector<LONG>({region.rect.left, region.rect.top, region.rect.right, region.rect.bottom}),
              std::vector<LONG>({50, 0, 226, 40}));
    // The single edges leave the stem's rectangle out as long as a head has a region, so left is
    // 100 here and not 50.
    EXPECT_EQ(std::vector<int>({pStem->GetImageLeft(), pStem->GetImageTop(), pStem->GetImageRight(),
                                pStem->GetImageBottom()}),
              std::vector<int>({100, 0, 226, 20}));

    CStemChunk* pBare = StemAt(pEvent, 1);
    AddHead(pEvent, 1, 34, 0x7FFE);
    pBare->SetImageRegion(tagImageRegion(2, RECT{50, 5, 60, 40}));
    // Its one head has no region, so the edges fall back to the stem's own rectangle.
    EXPECT_EQ(std::vector<int>({pBare->GetImageLeft(), pBare->GetImageTop(), pBare->GetImageRight(),
                                pBare->GetImageBottom()}),
              std::vector<int>({50, 5, 60, 40}));
    pBare->SetImageRegion(tagImageRegion());
    // The variable still holds the first stem's region, so the check below also shows that the
    // call overwrites it when there is nothing to report.
    pBare->GetImageRegion(region);
    EXPECT_FALSE(region.IsSet());
}

// Sharing needs opposed directions, equal dots and note values whose heads can stand for one
// another.
TEST(StemChunk, UnisonsOfOpposedStemsShareHeadsWhenEveryPairMayOverlap)
{
    struct Case {
        const char* pszName;
        int nValue, nDots, nOtherValue, nOtherDots;
        std::vector<int> steps, otherSteps;
        BOOL bOtherDown;
        BOOL bShare;
    };
    // An eighth may share with a quarter and a half with a half, but not a half with a quarter,
    // nor two whole notes. The second row shows that no exact unison is needed: steps 2 and 4
    // against 1 and 3 still pass, while step 7 over steps 1 and 3 does not.
    const Case cases[] = {
        {"quarters in unison", 4, 0, 4, 0, {0x8004}, {0x8004}, TRUE, TRUE},
        {"eighth with quarter", 5, 0, 4, 0, {0x8002, 0x8004}, {0x8001, 0x8003}, TRUE, TRUE},
        {"both up", 4, 0, 4, 0, {0x8004}, {0x8004}, FALSE, FALSE},
        {"half with quarter", 3, 0, 4, 0, {0x8004}, {0x8004}, TRUE, FALSE},
        {"halves", 3, 0, 3, 0, {0x8004}, {0x8004}, TRUE, TRUE},
        {"dots differ", 4, 1, 4, 0, {0x8004}, {0x8004}, TRUE, FALSE},
        {"whole notes", 2, 0, 2, 0, {0x8004}, {0x8004}, TRUE, FALSE},
        {"chords apart", 4, 0, 4, 0, {0x8007}, {0x8001, 0x8003}, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TestGrid grid;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {c.nValue, c.nOtherValue});
        int nId = 100;
        for (int nStep : c.steps)
            AddHead(pEvent, 0, ++nId, nStep);
        for (int nStep : c.otherSteps)
            AddHead(pEvent, 1, ++nId, nStep);
        StemAt(pEvent, 0)->ChangeParam(nullptr, CDurationChunk::paramDots, c.nDots);
        StemAt(pEvent, 1)->ChangeParam(nullptr, CDurationChunk::paramDots, c.nOtherDots);
        // New stems of these values point up, so turning the second one is enough to make the pair
        // opposed.
        if (c.bOtherDown)
            StemAt(pEvent, 1)->FlipStem(nullptr, TRUE);
        EXPECT_EQ(StemAt(pEvent, 0)->CanShareHeadsWith(*StemAt(pEvent, 1)), c.bShare);
        // Asked from the other side as well, since the answer must not depend on which stem is
        // asked.
        EXPECT_EQ(StemAt(pEvent, 1)->CanShareHeadsWith(*StemAt(pEvent, 0)), c.bShare);
    }
}

// With a model head, the shape goes to heads that match it, provided both stems have the same
// duration; without one it goes to every head of the stem.
TEST(StemChunk, HeadShapesFollowAModelHeadOrApplyToAll)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER, QUARTER});
    CNoteChunk* pModel = AddHead(pEvent, 1, 21, 0x8002, CNoteChunk::accSharp);
    CNoteChunk* pSame = AddHead(pEvent, 0, 31, 0x8002, CNoteChunk::accSharp);
    CNoteChunk* pOtherAccidental = AddHead(pEvent, 0, 32, 0x8004, CNoteChunk::accFlat);
    CStemChunk* pStem = StemAt(pEvent);
    pStem->SetHeadShapes(nullptr, pModel, 3);
    EXPECT_EQ(pSame->GetHeadShape(), 3);
    // This head differs from the model in both step and accidental, so it keeps its shape.
    EXPECT_EQ(pOtherAccidental->GetHeadShape(), 0);
    // A model on a stem of another value changes nothing.
    StemAt(pEvent, 1)->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
    pStem->SetHeadShapes(nullptr, pModel, 4);
    // The dot gave the model's stem another duration, so shape 4 was not applied even to the head
    // that matches.
    EXPECT_EQ(pSame->GetHeadShape(), 3);
    pStem->SetHeadShapes(nullptr, nullptr, 5);
    EXPECT_EQ(pSame->GetHeadShape(), 5);
    EXPECT_EQ(pOtherAccidental->GetHeadShape(), 5);
    // The model is compared but not changed: it belongs to the other stem, which no call here
    // addresses.
    EXPECT_EQ(pModel->GetHeadShape(), 0);
}

TEST(StemChunk, HeadsWithoutClefOrUnderATablatureClef)
{
    // Only a head outside any event has no clef: its key is the bare step.
    CNoteChunk loose(30);
    loose.SetPitchLinked(MakePitchPosition(0x8000), FALSE);
    // The position was 0x88000; the result has lost the staff part and is no real MIDI key.
    EXPECT_EQ(loose.GetMidiKey(FALSE), 0x8000);

    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 0);
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    CNoteChunk* pHead = AddHead(pEvent, 0, 31, 0x8000);
    // A measure without a clef reads its heads in the default treble clef:
    // the bottom line is E4.
    EXPECT_EQ(pHead->GetMidiKey(FALSE), 64);
    InsertClefDirectly(measure, 0, 1)->SetKind(CClefChunk::kindTablature);
    measure->ResolveClefs();
    // A tablature clef gives the heads no pitch, so the key is 0, though the same head read 64 a
    // moment ago.
    EXPECT_EQ(pHead->GetMidiKey(FALSE), 0);
}

TEST(StemChunk, AccidentalsCarryUnderTheDefaultClef)
{
    TestGrid grid(1, 1);
    CMeasure* measure = grid.Measure(0, 0);
    CVerticalEventChunk* pSharp = PlaceEvent(measure, 0x1000, 3, {QUARTER});
    CVerticalEventChunk* pPlain = PlaceEvent(measure, 0x3000, 4, {QUARTER});
    // F sharp on the bottom space, then F without an accidental.
    AddHead(pSharp, 0, 31, 0x8001, CNoteChunk::accSharp);
    CNoteChunk* pLater = AddHead(pPlain, 0, 41, 0x8001);
    // Run without any clef in the measure: the accidentals must carry on to later events even
    // then.
    measure->ResolveClefs();
    // F4 is 65, and the sharp from the earlier event makes it 66.
    EXPECT_EQ(pLater->GetMidiKey(TRUE), 66);
}

TEST(StemChunk, AccidentalExtentsAndSpace)
{
    EXPECT_EQ(CNoteChunk::GetAccidentalExtents(CNoteChunk::accFlat).nAbove, 4);
    EXPECT_EQ(CNoteChunk::GetAccidentalExtents(CNoteChunk::accDoubleFlat + CNoteChunk::accParentheses).nWidth, 8);
    EXPECT_EQ(CNoteChunk::GetAccidentalExtents(CNoteChunk::accDoubleSharp).nBelow, 1);
    // A value that has no accidental sign yields a width of zero.
    EXPECT_EQ(CNoteChunk::GetAccidentalExtents(3).nWidth, 0);

    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER});
    AddHead(pEvent, 0, 31, 0x8000, CNoteChunk::accSharp);
    CNoteChunk* pFlat = AddHead(pEvent, 0, 32, 0x8004, CNoteChunk::accDoubleFlat);
    // The two accidentals fit one above the other: both stand in column -1.
    EXPECT_EQ(pFlat->GetAccidentalColumn(), -1);
    EXPECT_EQ(StemAt(pEvent)->GetAccidentalSpace(), 7);
    pFlat->SetAccidentalColumn(4);
    // The space falls from 7 to 5 once the double flat has left column -1. The event, having just
    // this one stem, reports the same number.
    EXPECT_EQ(StemAt(pEvent)->GetAccidentalSpace(), 5);
    EXPECT_EQ(pEvent->GetAccidentalSpace(), 5);
}

// The stem's record followed by its heads', read back and linked.
void WriteAndRead(CStemChunk& stem, CLoadedObjects& objects)
{
    // Braces are needed here: with round brackets the line would declare a function and not a
    // writer.
    CZuzWriter writer{CString()};
    stem.WriteRecord(writer, FALSE);
    CZuzReader reader(writer, nullptr);
    // Not fatal, so callers have to check the number of objects themselves before they use the
    // first one.
    EXPECT_TRUE(ReadZuzObjects(objects, reader));
    // Objects come out of the file naming each other by id. Linking turns the ids into pointers
    // for all of them before the first PostLoad runs, so a stem already has its heads by then.
    LinkLoadedObjects(objects);
    for (CScoreObject* pObject : objects.GetObjects())
        pObject->PostLoad();
}

TEST(StemChunk, RecordRoundTripKeepsArticulationsLengthAndHeads)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {0, QUARTER});
    CStemChunk* pStem = StemAt(pEvent, 1);
    CNoteChunk* pHigh = AddHead(pEvent, 1, 31, 0x8005, CNoteChunk::accFlat + CNoteChunk::accParentheses);
    AddHead(pEvent, 1, 33, MakePitchPosition(0x8002, PITCH_SELECTOR_BELOW));
    pHigh->SetVelocity(nullptr, 99);
    pHigh->SetHeadShape(nullptr, 3);
    // 0xF0 + i gives every byte a different value, so two bytes swapped between writing and
    // reading would be noticed.
    CStemChunk::Articulations block{};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(0xF0 + i);
    pStem->ChangeArticulations(nullptr, block);
    // Not a multiple of 256, so a length rounded to whole steps would not come back equal.
    pStem->SetStemLength(nullptr, -1000);
    // Older records leave the side at 1, so 0 shows that the value really came from the file.
    pStem->SetPartialBeamSide(0);

    CLoadedObjects objects;
    WriteAndRead(*pStem, objects);
    ASSERT_EQ(objects.GetObjects().size(), 3u);
    auto* pRead = dynamic_cast<CStemChunk*>(objects.GetObjects().front());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetArticulations(), block);
    EXPECT_EQ(pRead->GetStemLength(), -1000);
    EXPECT_EQ(pRead->GetPartialBeamSide(), 0);
    EXPECT_EQ(pRead->GetVoiceSlot(), 1);
    ASSERT_EQ(pRead->GetHeadCount(), 2);
    // The head on the staff below was added second but sorts first: 0x10000 + 0x8002.
    EXPECT_EQ(pRead->GetHead(0)->GetPitchPosition(), 0x18002);
    const CNoteChunk* pReadHigh = pRead->GetHead(1);
    EXPECT_EQ(pReadHigh->GetObjectId(), 31);
    EXPECT_EQ(pReadHigh->GetStem(), pRead);
    EXPECT_EQ(pReadHigh->GetPitchPosition(), 0x88005);
    EXPECT_EQ(pReadHigh->GetAccidental(), CNoteChunk::accFlat + CNoteChunk::accParentheses);
    EXPECT_EQ(pReadHigh->GetVelocity(), 99);
    EXPECT_EQ(pReadHigh->GetHeadShape(), 3);
    // The head layout is rebuilt, not read.
    EXPECT_TRUE(pRead->IsStemDown());
    EXPECT_EQ(pRead->GetExtent(TRUE, FALSE, 1), 0x8005);
}

// A damaged file in which a second stem lists the head of the first: the
// head keeps its one owner, which alone deletes it.
TEST(StemChunk, AHeadListedByTwoStemsHasOneOwner)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER});
    AddHead(pEvent, 0, 50, 0x8005);
    CZuzWriter writer{CString()};
    StemAt(pEvent, 0)->WriteRecord(writer, FALSE);
    // Copied out as plain bytes so that the records can be cut and rearranged by hand.
    std::vector<BYTE> bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    // The stem's record again, under id 4, before the head's record.
    const size_t nStemLength = (static_cast<size_t>(bytes[4]) << 8) | bytes[5];
    std::vector<BYTE> second(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nStemLength));
    // Changes the low byte of the id and nothing else; the copied head list still names head 50.
    second[9] = 4;
    // The order is now first stem, second stem, head, so both stems have claimed the head before
    // it appears.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nStemLength), second.begin(), second.end());
    CZuzWriter damaged{CString()};
    // Written raw, without new record headers, since the bytes already contain them.
    for (BYTE b : bytes)
        damaged.WriteValue(&b, 1);
    CZuzReader reader(damaged, nullptr);
    CLoadedObjects objects;
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    ASSERT_EQ(objects.GetObjects().size(), 3u);
    LinkLoadedObjects(objects);
    auto* pFirst = dynamic_cast<CStemChunk*>(objects.GetObjects().front());
    auto* pSecond = dynamic_cast<CStemChunk*>(*std::next(objects.GetObjects().begin()));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Linking goes through the stems in file order: the first gets the head, and the second is
    // left with an empty chord.
    EXPECT_EQ(pFirst->GetHeadCount(), 1);
    EXPECT_EQ(pSecond->GetHeadCount(), 0);
}

TEST(StemChunk, ACopyOfASelectedHeadTakesTheWholeChord)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER, QUARTER});
    AddHead(pEvent, 0, 301, 0x8002);
    // One head of the chord is selected; its neighbour 301 is not, yet must be copied too.
    AddHead(pEvent, 0, 302, 0x8004)->Select();
    AddHead(pEvent, 1, 401, 0x8006);
    // Has to come before the copy is written: it carries the selection from the head up to the
    // event and its stem, and marks what belongs in the copy.
    EXPECT_TRUE(pEvent->MarkFromSelection());
    CZuzWriter writer{CString()};
    pEvent->WriteRecord(writer, TRUE);
    CZuzReader reader(writer, nullptr);
    CLoadedObjects objects;
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    std::vector<int> ids;
    for (const CScoreObject* pObject : objects.GetObjects())
        ids.push_back(pObject->GetObjectId());
    // The event, the first stem and both its heads; not the other voice.
    EXPECT_EQ(ids, (std::vector<int>{3, 31, 301, 302}));
}

// The common duration body of a detached quarter stem without region.
std::vector<BYTE> DurationBody()
{
    // Each case appends its own tail to these bytes, and the two together form one complete record
    // body.
    return {0, 0, 0, 0, 0xFF, 0xFF, 0, 4, 0, 0, 0, 50, 0, 0xFF, 0xFF};
}

// Fields were added to the record over time, so the version decides how many bytes are read, and
// fields it does not contain keep their defaults.
TEST(StemChunk, OlderRecordsLeaveTheLaterFieldsAtTheirDefaults)
{
    struct Case {
        WORD wVersion;
        std::vector<BYTE> tail;  // articulations onwards
        BYTE nSforzato;
        BYTE nOrnament;
        int nSide;
    };
    // Articulations in file order: bytes 0-8, [9], 12, 10, 11, [13, 14].
    const Case cases[] = {
        {512, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x12, 0x10, 0x11, 0, 0, 0, 0x80, 0, 0, 0, 0}, 0, 0, 1},
        {515, {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0x12, 0x10, 0x11, 0, 0, 0, 0x80, 0, 0, 0, 0}, 2, 0, 1},
        {586,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0x12, 0x10, 0x11, 0x20, 0x30, 0, 0, 0, 0x80, 0, 0, 0, 0, 0},
         2,
         0x20,
         0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> body = DurationBody();
        body.insert(body.end(), c.tail.begin(), c.tail.end());
        std::unique_ptr<CScoreObject> pObject = scoretest::ReadRecord(MakeTag("stem"), 7, body, c.wVersion);
        auto* pStem = dynamic_cast<CStemChunk*>(pObject.get());
        ASSERT_NE(pStem, nullptr) << c.wVersion;
        const CStemChunk::Articulations& block = pStem->GetArticulations();
        EXPECT_EQ(block[CStemChunk::artStaccato], 1) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artBowing], 9) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artSforzato], c.nSforzato) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artStaccatoLength], 0x10) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artTenutoLengthening], 0x11) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artAccentStrength], 0x12) << c.wVersion;
        EXPECT_EQ(block[CStemChunk::artFirstOrnamentAccidental], c.nOrnament) << c.wVersion;
        // The length lies behind the articulations, so reading one byte too many or too few for a
        // version would shift it and fail here.
        EXPECT_EQ(pStem->GetStemLength(), 0x80) << c.wVersion;
        EXPECT_EQ(pStem->GetPartialBeamSide(), c.nSide) << c.wVersion;
    }
}

TEST(NoteChunk, TheMidiKeyByteCountsFrom579)
{
    // Stem 7, position 0x88004, a flat, diatonic 37, alteration -1, four
    // empty link ids, velocity 70, shape 2, no region.
    std::vector<BYTE> before = {0, 0, 0, 7, 0, 8, 0x80, 4, 0x20, 37, 0xFF, 0, 4};
    before.insert(before.end(), 16, BYTE{0});
    before.insert(before.end(), {70, 2, 0xFF, 0xFF});
    std::vector<BYTE> after = before;
    // Offset 11 is directly behind the alteration. The two bodies are otherwise equal.
    after.insert(after.begin() + 11, BYTE{63});
    for (WORD wVersion : {WORD{578}, WORD{579}}) {
        std::unique_ptr<CScoreObject> pObject =
            scoretest::ReadRecord(MakeTag("note"), 9, wVersion < 579 ? before : after, wVersion);
        auto* pHead = dynamic_cast<CNoteChunk*>(pObject.get());
        ASSERT_NE(pHead, nullptr);
        EXPECT_EQ(pHead->GetPitchPosition(), 0x88004) << wVersion;
        EXPECT_EQ(pHead->GetAccidental(), CNoteChunk::accFlat) << wVersion;
        EXPECT_EQ(pHead->GetDiatonic(), 37) << wVersion;
        EXPECT_EQ(pHead->GetAlteration(), -1) << wVersion;
        // The older version has no such byte, and its cache stays 0. Velocity and shape lie behind
        // it and must come out the same for both versions.
        EXPECT_EQ(pHead->GetMidiKeyCache(), wVersion < 579 ? 0 : 63) << wVersion;
        EXPECT_EQ(pHead->GetVelocity(), 70) << wVersion;
        EXPECT_EQ(pHead->GetHeadShape(), 2) << wVersion;
        // The stem is still an id at this point, the first entry of the head's reference lists,
        // because nothing has been linked.
        EXPECT_EQ(pHead->GetReferenceLists()[0].front(), 7);
    }
}

TEST(NoteChunk, AHeadWithoutStemFailsTheSaveAndKeepsTheOldFile)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tv_note_without_stem.zuz";
    {
        // The inner block closes this stream, so the old contents are on disk before the save is
        // tried.
        std::ofstream old(path, std::ios::binary);
        old << "old contents";
    }
    CNoteChunk head(5, 0x88004);
    CZuzWriter writer{CString(path.string().c_str())};
    writer.WriteHeader();
    head.WriteRecord(writer, FALSE);
    // The failure is recorded in the writer and not thrown, so the save is what has to refuse.
    EXPECT_TRUE(writer.IsFailed());
    EXPECT_FALSE(writer.SaveToFile());
    std::ifstream kept(path, std::ios::binary);
    // The old file must be complete: a save that emptied it first and then gave up would fail
    // here.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old contents");
    // Closed before the next save, since an open file may not be replaceable on Windows.
    kept.close();

    // A head on a stem is written, and the save replaces the file.
    CStemChunk stem(6);
    stem.CreateHead(7)->SetPitchLinked(0x88004, FALSE);
    CZuzWriter good{CString(path.string().c_str())};
    good.WriteHeader();
    stem.WriteRecord(good, FALSE);
    EXPECT_TRUE(good.SaveToFile());
    // "old contents" is 12 bytes long, so a larger file can only be the new one.
    EXPECT_GT(std::filesystem::file_size(path), 12u);
    std::filesystem::remove(path);
}

} // namespace
} // namespace tv
