/*
 * Checks how tablature chords get their note values, either from their spacing in the bar or from
 * a notation staff that plays the same keys. The fixture puts notation on staff 0 and tablature on
 * staff 1, with clefs and line count set before a test places its events. The keys a notation
 * event sounds are read back with KeysOf and played again on the tablature, so that both staves
 * agree on pitch. A test then runs one step, such as the estimate or the transfer, or the whole of
 * LinkTablatureStaves, and the rhythm tests compare the outcome as a string from Rhythm.
 */
#include "Score/TabRhythmEstimator.h"
#include "Score/TabRhythmTransfer.h"

#include "ScoreTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TupletChunk.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;

// A bar is 0x8000 wide, so chords this far apart read as four quarters in a bar of 4/4.
constexpr int TAB_RHYTHM_QUARTER_STEP = 0x2000;

// Every measure of the grid is in use (a new measure is not).
void ShowAllMeasures(const TestGrid& grid)
{
    for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
        for (int s = 0; s < grid.manager.GetStaffCount(); ++s)
            grid.Measure(s, k)->SetShown(nullptr, TRUE);
    }
}

// A clef of the kind at the start of the staff, in force throughout.
void SetStaffClefKind(CStaff* pStaff, int nKind, int nId)
{
    // The kind is set before ChainClefs runs, so that the clef passed along the staff is already
    // the wanted one.
    InsertClefDirectly(pStaff->GetMeasure(0), 0, nId)->SetKind(nKind);
    pStaff->ChainClefs();
}

// A tablature chord in voice slot nSlot of a new event, with fret numbers
// sounding the keys (each on the lowest string that can play it).
CTabulatureStemChunk* PlaceTabChord(CMeasure* pMeasure, int nPosition, int nId, std::vector<int> keys,
                                    int nValue = EIGHTH, int nSlot = 0)
{
    // Ids derive from nId: the stem takes nId * 10 + 1 and the heads count up from nId * 10 + 2,
    // so event 41 has stem 411 and heads from 412. A tenth head would reach 421, the stem id of
    // event 42.
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
    auto pOwned = std::make_unique<CTabulatureStemChunk>(nId * 10 + 1, nValue);
    pOwned->SetVoiceSlot(nSlot);
    // The stem is released only after it is attached, because the event holds it from then on. The
    // raw pointer returned to the caller does not own it.
    EXPECT_TRUE(pOwned->AttachToVerticalEvent(pEvent));
    CTabulatureStemChunk* pStem = pOwned.release();
    int nHeadId = nId * 10 + 2;
    // Keys below the open strings sound an octave or two up: the same
    // pitch class.
    const int nLowest = pMeasure->GetStringPitch(0, 0);
    for (int nKey : keys) {
        // If the lowest open string is 52, a key of 48 becomes 60. The key sounded can therefore
        // differ from the one in the list by whole octaves.
        while (nKey < nLowest)
            nKey += 12;
        CTabulatureNoteChunk* pHead = pStem->CreateHead(nHeadId++);
        pHead->SetMidiKey(nKey, nullptr);
        // The key is read back so that one the head cannot take fails here and not later as a
        // puzzling rhythm.
        EXPECT_EQ(pHead->GetMidiKey(FALSE), nKey);
    }
    return pStem;
}

// A notation event with one stem per entry: value and the staff steps of
// its heads above the bottom line.
struct NotationVoice {
    // Each step up halves the length: 2 is a whole note, 3 a half, 4 a quarter, 5 an eighth, and
    // so on to 9, a 128th.
    int nValue;
    std::vector<int> steps;
};

// An entry's index is its voice slot, so there may be at most VOICE_SLOTS entries. For event 1,
// slot 2 gets stem 13 and heads from 120, which leaves room for ten heads per voice before the
// next slot's ids begin.
CVerticalEventChunk* PlaceNotation(CMeasure* pMeasure, int nPosition, int nId, std::vector<NotationVoice> voices)
{
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
    for (size_t nSlot = 0; nSlot < voices.size(); ++nSlot) {
        auto pStem = std::make_unique<CStemChunk>(nId * 10 + static_cast<int>(nSlot) + 1, voices[nSlot].nValue);
        pStem->SetVoiceSlot(static_cast<int>(nSlot));
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        pStem.release();
        int nHeadId = nId * 100 + static_cast<int>(nSlot) * 10;
        for (int nStep : voices[nSlot].steps)
            AddHead(pEvent, static_cast<int>(nSlot), nHeadId++, STAFF_STEP_BOTTOM_LINE + nStep);
    }
    // Time positions are refreshed after each event, so that the new voices count when a test
    // reads GetContentEnd.
    pMeasure->UpdateTimePositions();
    return pEvent;
}

// The keys the notation event's heads sound, lowest first.
std::vector<int> KeysOf(const CVerticalEventChunk* pEvent)
{
    // Heads in unison stay in the list as duplicates. An event without heads gives an empty list,
    // on which front() and back() must not be called.
    std::vector<int> keys;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        std::vector<CNoteBaseChunk*> heads;
        if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
            pVoice->CollectNoteHeads(heads);
        for (const CNoteBaseChunk* pHead : heads)
            keys.push_back(pHead->GetMidiKey(FALSE));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// "value.dots" of each voice-0 chunk of the measure, in order.
std::string Rhythm(const CMeasure* pMeasure)
{
    // Voices are written with their slot in front, so a dotted half in slot 0 gives "0:3.1" and a
    // plain half in slot 1 gives "1:3.0". Voices of one event stand side by side, lowest slot
    // first, and a measure without voices gives an empty string.
    std::vector<CVerticalEventChunk*> events;
    pMeasure->CollectVerticalEvents(events);
    std::string s;
    for (const CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                s += (s.empty() ? "" : " ") + std::to_string(nSlot) + ":" + std::to_string(pVoice->GetNoteValue())
                     + "." + std::to_string(pVoice->GetDots());
        }
    }
    return s;
}

// Staff 0 ordinary notation, staff 1 tablature (six lines).
class TabRhythmTest : public testing::Test {
protected:
    // googletest creates the fixture without arguments, so the default of one system applies
    // unless a derived fixture passes another count. The line count belongs to a measure, which is
    // why it is set once per system.
    explicit TabRhythmTest(int nSystems = 1) : grid(2, nSystems)
    {
        ShowAllMeasures(grid);
        SetStaffClefKind(grid.Staff(0), CClefChunk::kindTreble, 980);
        SetStaffClefKind(grid.Staff(1), CClefChunk::kindTablature, 990);
        for (int k = 0; k < nSystems; ++k)
            grid.Measure(1, k)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
    }

    TestGrid grid;
};

// A chord's share runs from its position to the next chord or to the bar's end, measured against
// the span from the first chord on. With the first chord at 0x2000 that span is 0x6000, so two
// chords 0x3000 apart take half of a 4/4 bar each. In 3/4, 0x5555 is two thirds of 0x8000, which
// makes a half followed by a quarter.
TEST_F(TabRhythmTest, ChordsAreReadFromTheirSpacing)
{
    struct Case {
        const char* name;
        std::pair<int, int> meter;  // 0/0: no time signature
        std::vector<int> positions;
        const char* rhythm;
    };
    // In the tie case 0x7000 is 7/8 of the bar, midway between 3/4 for a dotted half and 1 for a
    // whole. With the whole note chosen, the second chord is expected as 9, a 128th, although an
    // eighth of the width remains.
    const std::vector<Case> cases = {
        {"four even chords in 4/4", {4, 4}, {0, 0x2000, 0x4000, 0x6000}, "0:4.0 0:4.0 0:4.0 0:4.0"},
        {"one chord fills the bar", {4, 4}, {0x1000}, "0:2.0"},
        {"three quarters then one", {4, 4}, {0, 0x6000}, "0:3.1 0:4.0"},
        // 87.5 % lies as near a dotted half as a whole: the longer wins.
        {"a tie goes to the longer value", {4, 4}, {0, 0x7000}, "0:2.0 0:9.0"},
        {"a 3/4 bar", {3, 4}, {0, 0x5555}, "0:3.0 0:4.0"},
        {"offset to the first chord", {4, 4}, {0x2000, 0x5000}, "0:3.0 0:3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A grid per case keeps the chords of one case out of the next. The meter is declared
        // after the grid and so is destroyed first, while the system it is attached to still
        // exists.
        TestGrid local(2, 1);
        SetStaffClefKind(local.Staff(1), CClefChunk::kindTablature, 990);
        TestTimeSignature meter(9, c.meter.first, c.meter.second);
        meter.AttachSystem(local.System(0), FALSE);
        int nId = 1;
        // The chords go in as eighths, a value that no expected rhythm contains, so an estimate
        // that changed nothing would fail every case.
        for (int nPosition : c.positions)
            PlaceTabChord(local.Measure(1, 0), nPosition, nId++, {52}, EIGHTH);
        local.Measure(1, 0)->EstimateTabRhythm();
        EXPECT_EQ(Rhythm(local.Measure(1, 0)), c.rhythm);
    }
}

TEST_F(TabRhythmTest, TheBarLengthIsWhatTheOtherStavesAgreeOn)
{
    // No time signature: the notation bar holds a half and a quarter.
    PlaceNotation(grid.Measure(0, 0), 0, 1, {{HALF, {4}}});
    PlaceNotation(grid.Measure(0, 0), 0x4000, 2, {{QUARTER, {4}}});
    // A half and a quarter make 3/4 of a whole note. With no other length to weigh against it,
    // this becomes the bar length, and a lone tablature chord filling the bar turns into a dotted
    // half.
    ASSERT_EQ(grid.Measure(0, 0)->GetContentEnd(), 3u * WHOLE_NOTE_DURATION / 4);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), 3 * WHOLE_NOTE_DURATION / 4);
    PlaceTabChord(grid.Measure(1, 0), 0, 3, {52});
    grid.Measure(1, 0)->EstimateTabRhythm();
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:3.1");
    // The tablature's own content does not count, nor does a hidden bar's.
    grid.Measure(0, 0)->SetShown(nullptr, FALSE);
    // The tablature chord now lasts 3/4 itself, so 3/4 here would mean that it had been counted.
    // With no staff left to count, the whole note is the fallback.
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
    grid.Measure(0, 0)->SetShown(nullptr, TRUE);
    // A time signature counts once more: one against one, the first seen wins.
    TestTimeSignature meter(9, 2, 4);
    meter.AttachSystem(grid.System(0), FALSE);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), 3 * WHOLE_NOTE_DURATION / 4);
    // Without a system there are no staves to ask, and the whole note is the answer again.
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(nullptr), WHOLE_NOTE_DURATION);
}

TEST_F(TabRhythmTest, ABarOfNoLengthIsTakenAsAWholeNote)
{
    // A lone 128th rounds to no eighth at all.
    PlaceNotation(grid.Measure(0, 0), 0, 1, {{9, {4}}});
    // The content end is above zero, so the fallback comes from the rounding and not from an empty
    // bar: a 128th is 1/16 of an eighth, which rounds to 0.
    ASSERT_GT(grid.Measure(0, 0)->GetContentEnd(), 0u);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
    PlaceTabChord(grid.Measure(1, 0), 0, 3, {52});
    grid.Measure(1, 0)->EstimateTabRhythm();
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:2.0");
    // So is a signature of no length.
    TestTimeSignature empty(9, 0, 4);
    // The notation bar is hidden first, so that the 0/4 signature is the one length left to count.
    grid.Measure(0, 0)->SetShown(nullptr, FALSE);
    empty.AttachSystem(grid.System(0), FALSE);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
}

TEST_F(TabRhythmTest, AChordGroupsItsNotesByKeyShortestFirst)
{
    // Three voices share the E on the bottom line; voice 0 also has the G.
    CVerticalEventChunk* pEvent =
        PlaceNotation(grid.Measure(0, 0), 0x1000, 1, {{QUARTER, {2, 0}}, {EIGHTH, {0}}, {EIGHTH, {0}}});
    // The dot makes all three lengths differ: an eighth in voice 1, a dotted eighth in voice 2 and
    // a quarter in voice 0. This fixes the expected slot order 1, 2, 0 for the shared E; without
    // it voices 1 and 2 would be equally long.
    pEvent->GetVoiceChunk(2)->SetDots(nullptr, 1, FALSE);
    const EventChord chord = pEvent->BuildChord();
    ASSERT_EQ(chord.GetGroupCount(), 2);
    // The four heads sound just two keys, so the lowest and the highest are the keys of the two
    // groups, which run from low to high.
    const std::vector<int> keys = KeysOf(pEvent);
    EXPECT_EQ(chord.GetGroups()[0].nKey, keys.front());
    EXPECT_EQ(chord.GetGroups()[1].nKey, keys.back());
    std::vector<int> slots;
    for (const CNoteBaseChunk* pNote : chord.GetGroups()[0].notes)
        slots.push_back(pNote->GetStem()->GetVoiceSlot());
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 0}));
    // A chord has no partner until ChordsMatch pairs it with another.
    EXPECT_EQ(chord.GetPartner(), nullptr);
}

// The tablature chords of every event in the measure, keyed like the
// notation chords at the same index.
std::vector<EventChord> ChordsOfKeys(CMeasure* pMeasure, const std::vector<std::vector<int>>& chords)
{
    int nId = 700;
    int nPosition = 0x400;
    for (const std::vector<int>& keys : chords) {
        PlaceTabChord(pMeasure, nPosition, nId++, keys);
        nPosition += 0x400;
    }
    // An empty key list still places a stem, and that event must give a chord too, since the
    // caller indexes one chord per list. Partners point at elements of this vector, so it must not
    // grow once chords have been matched.
    std::vector<EventChord> built;
    pMeasure->CollectChords(built);
    return built;
}

TEST_F(TabRhythmTest, ChordsMatchOnPitchClasses)
{
    struct Case {
        const char* name;
        std::vector<int> a;
        std::vector<int> b;
        bool bMatch;
    };
    // A pitch class is the key modulo 12. With three keys on each side two common classes are
    // enough: 60, 64, 67 and 60, 64, 68 share 0 and 4, while 60, 65, 68 shares only 0. With two
    // keys each, the lowest of one may meet the highest of the other, as 60 does in the third
    // case. Chords with different numbers of groups fail here even when their lowest classes
    // agree, as 60 and 48 do.
    const std::vector<Case> cases = {
        {"one key an octave apart", {48}, {60}, true},
        {"one key, other pitch class", {48}, {62}, false},
        {"lowest against highest", {60, 64}, {52, 60}, true},
        {"a fret number twice on one key is one group", {60, 60}, {72}, true},
        {"three keys, all classes alike", {48, 52, 55}, {60, 64, 67}, true},
        {"three keys, one class of three differs", {60, 64, 67}, {60, 64, 68}, true},
        {"three keys, two differ", {60, 64, 67}, {60, 65, 68}, false},
        {"three keys against two", {60, 64, 67}, {61, 65}, false},
        {"two against three, lowest alike", {60, 64}, {48, 63, 66}, false},
        {"no notes on either side", {}, {}, true},
        {"no notes against one", {}, {60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid local(2, 1);
        // The second list is placed twice. The extra copy would match chords[0] just as well, so
        // its refusal later can only come from the partner already found.
        std::vector<EventChord> chords = ChordsOfKeys(local.Measure(1, 0), {c.a, c.b, c.b});
        ASSERT_EQ(chords.size(), 3u);
        // A successful match also links the two chords to each other, so this call has to come
        // before the partner checks.
        EXPECT_EQ(TabRhythmTransfer::ChordsMatch(chords[0], chords[1]) != FALSE, c.bMatch);
        EXPECT_EQ(chords[0].GetPartner() == &chords[1], c.bMatch);
        EXPECT_EQ(chords[1].GetPartner() == &chords[0], c.bMatch);
        // A chord is matched once.
        if (c.bMatch) {
            EXPECT_FALSE(TabRhythmTransfer::ChordsMatch(chords[0], chords[2]));
        }
    }
}

// Notation events from the bottom line up, one value each.
std::vector<CVerticalEventChunk*> PlaceMelody(CMeasure* pMeasure, int nFirstId, const std::vector<int>& values,
                                              const std::vector<int>& steps)
{
    // The two lists run in parallel, so steps needs at least as many entries as values. Events
    // stand 0x1400 apart whatever their values, which puts a sixth one at 0x6800.
    std::vector<CVerticalEventChunk*> events;
    for (size_t i = 0; i < values.size(); ++i)
        events.push_back(PlaceNotation(pMeasure, 0x400 + static_cast<int>(i) * 0x1400, nFirstId + static_cast<int>(i),
                                       {{values[i], {steps[i]}}}));
    return events;
}

TEST_F(TabRhythmTest, FiveChordsTakeTheRhythmOfSixSkippingTheExtraOne)
{
    const std::vector<CVerticalEventChunk*> notation =
        PlaceMelody(grid.Measure(0, 0), 1, {4, 5, 5, 3, 6, 5}, {0, 1, 2, 3, 4, 5});
    notation[1]->GetVoiceChunk(0)->SetDots(nullptr, 1, FALSE);
    int nId = 41;
    for (size_t i = 0; i < notation.size(); ++i) {
        // The id also moves on for the chord left out. Tablature chords stand about 0x100 apart,
        // unlike the notation, so the pairing has to rest on keys and order. The plain eighth at
        // index 2 drops out of the result, while the dotted eighth before it keeps its dot.
        if (i != 2)
            PlaceTabChord(grid.Measure(1, 0), 0x400 + nId * 0x100, nId, KeysOf(notation[i]), QUARTER);
        ++nId;
    }
    EXPECT_TRUE(TabRhythmTransfer().Run(grid.Staff(1), grid.Staff(0)));
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:4.0 0:5.1 0:3.0 0:6.0 0:5.0");
}

TEST_F(TabRhythmTest, StavesThatDisagreeKeepTheirRhythm)
{
    const std::vector<CVerticalEventChunk*> notation = PlaceMelody(grid.Measure(0, 0), 1, {5, 5, 5}, {0, 1, 2});
    int nId = 41;
    for (const CVerticalEventChunk* pEvent : notation) {
        // Each key is raised by a semitone, so E, F, G above meet F, F sharp, G sharp below. The
        // first tablature chord still shares its F with the second notation chord, but one such
        // agreement among three is not enough for a transfer.
        PlaceTabChord(grid.Measure(1, 0), 0x400 + nId * 0x100, nId, {KeysOf(pEvent).front() + 1}, QUARTER);
        ++nId;
    }
    EXPECT_FALSE(TabRhythmTransfer().Run(grid.Staff(1), grid.Staff(0)));
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:4.0 0:4.0 0:4.0");
}

class TabRhythmTwoSystemTest : public TabRhythmTest {
protected:
    TabRhythmTwoSystemTest() : TabRhythmTest(2) {}
};

TEST_F(TabRhythmTwoSystemTest, BeamsTupletsAndVoicesFollowTheNotation)
{
    // Bar 1: a quarter, three eighths, the last beamed into bar 2; bar 2:
    // its first eighth, a triplet of eighths, and two voices at once.
    CMeasure* pBar1 = grid.Measure(0, 0);
    CMeasure* pBar2 = grid.Measure(0, 1);
    std::vector<CVerticalEventChunk*> notation = PlaceMelody(pBar1, 1, {QUARTER, EIGHTH, EIGHTH, EIGHTH}, {0, 2, 4, 6});
    for (CVerticalEventChunk* pEvent : PlaceMelody(pBar2, 11, {EIGHTH, EIGHTH, EIGHTH, EIGHTH}, {1, 3, 5, 7}))
        notation.push_back(pEvent);
    notation.push_back(PlaceNotation(pBar2, 0x7000, 20, {{QUARTER, {8}}, {HALF, {0}}}));
    // In the notation list, 0 to 3 are bar 1, 4 to 7 the melody of bar 2, and 8 the event with two
    // voices. The beam joins 3 and 4, and the triplet covers 5 to 7.
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    pBeam->AddStem(notation[3]->GetVoiceChunk(0));
    pBeam->AddStem(notation[4]->GetVoiceChunk(0));
    // The markers stand one position before the first triplet event and one after the last, so
    // that all three lie between them. Ratio and voice are set before RebuildViews, and the
    // assertion after it confirms that the notation has its triplet before anything is compared
    // with it.
    auto* pTriplet = TagCast<CTupletChunkData>(CreateSpannerWithMarkers(
        nullptr, CTupletChunkData::TAG, pBar2, notation[5]->GetPosition() - 1, pBar2, notation[7]->GetPosition() + 1));
    ASSERT_NE(pTriplet, nullptr);
    pTriplet->SetRatio(3, 2, "tri");
    COpLongChunkVoice::Change(nullptr, pTriplet, 0);
    pTriplet->RebuildViews();
    ASSERT_EQ(notation[6]->GetVoiceChunk(0)->GetTupletCount(), 1);

    // The tablature plays the same keys, the two voices as one chord.
    std::vector<CTabulatureStemChunk*> tab;
    // Each chord goes in as an unbeamed quarter in voice 0, so the eighths, the half, the beam and
    // the second voice found later must come from the linking.
    for (size_t i = 0; i < notation.size(); ++i) {
        CMeasure* pTabBar = grid.Measure(1, i < 4 ? 0 : 1);
        tab.push_back(PlaceTabChord(pTabBar, notation[i]->GetPosition(), 51 + static_cast<int>(i),
                                    KeysOf(notation[i]), QUARTER));
    }
    grid.manager.LinkTablatureStaves();

    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:4.0 0:5.0 0:5.0 0:5.0");
    EXPECT_EQ(Rhythm(grid.Measure(1, 1)), "0:5.0 0:5.0 0:5.0 0:5.0 0:4.0 1:3.0");
    // One beam across the barline, made on the tablature staff.
    CBeamChunkData* pTabBeam = tab[3]->GetBeam();
    ASSERT_NE(pTabBeam, nullptr);
    EXPECT_NE(pTabBeam, pBeam);
    EXPECT_EQ(tab[4]->GetBeam(), pTabBeam);
    EXPECT_EQ(pTabBeam->GetStaff(), grid.Staff(1));
    EXPECT_EQ(tab[2]->GetBeam(), nullptr);
    // One triplet over the three chords, with the notation's ratio and text.
    std::vector<const CTupletChunkData*> tuplets;
    for (const auto& pSpanner : grid.Staff(1)->GetSpanners()) {
        if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()))
            tuplets.push_back(pTuplet);
    }
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0]->GetData(), pTriplet->GetData());
    EXPECT_EQ(tuplets[0]->GetVoice(), 0);
    // The tablature chords were placed at the notation's positions, so the same span encloses
    // chords 5 to 7 and leaves chord 4 outside.
    EXPECT_EQ(tuplets[0]->GetBeginMarker()->GetPosition(), notation[5]->GetPosition() - 1);
    EXPECT_EQ(tuplets[0]->GetEndMarker()->GetPosition(), notation[7]->GetPosition() + 1);
    for (size_t i = 5; i <= 7; ++i)
        EXPECT_EQ(tab[i]->GetTuplet(0), tuplets[0]) << i;
    EXPECT_EQ(tab[4]->GetTupletCount(), 0);
    // The lower key went to a chord of its own in voice 1.
    const CVerticalEventChunk* pTwoVoices = tab[8]->GetVerticalEvent();
    const auto* pUpper = TagCast<CTabulatureStemChunk>(pTwoVoices->GetVoiceChunk(0));
    const auto* pLower = TagCast<CTabulatureStemChunk>(pTwoVoices->GetVoiceChunk(1));
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, nullptr);
    ASSERT_EQ(pUpper->GetHeadCount(), 1);
    ASSERT_EQ(pLower->GetHeadCount(), 1);
    EXPECT_EQ(pUpper->GetHead(0)->GetMidiKey(FALSE), KeysOf(notation[8]).back());
    EXPECT_EQ(pLower->GetHead(0)->GetMidiKey(FALSE), KeysOf(notation[8]).front());
}

TEST_F(TabRhythmTest, OnlyOrdinaryNotationGivesItsRhythmToTheTablatureBelow)
{
    for (const int nKind : {CClefChunk::kindTreble, CClefChunk::kindPercussion, CClefChunk::kindTablature}) {
        SCOPED_TRACE(nKind);
        TestGrid local(2, 1);
        ShowAllMeasures(local);
        SetStaffClefKind(local.Staff(0), nKind, 980);
        SetStaffClefKind(local.Staff(1), CClefChunk::kindTablature, 990);
        local.Measure(1, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
        // Above: a half, two eighths and a quarter (tablature spaced so).
        const std::vector<int> positions = {0, 0x4000, 0x5000, 0x6000};
        const std::vector<int> values = {HALF, EIGHTH, EIGHTH, QUARTER};
        std::vector<std::vector<int>> keys;
        for (size_t i = 0; i < positions.size(); ++i) {
            const int nId = 1 + static_cast<int>(i);
            // Tablature chords are placed by key and not by staff step, here 62, 64, 66 and 68,
            // and the bar needs its six lines first.
            if (nKind == CClefChunk::kindTablature) {
                local.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
                PlaceTabChord(local.Measure(0, 0), positions[i], nId, {60 + 2 * nId}, values[i]);
                keys.push_back({60 + 2 * nId});
            } else {
                keys.push_back(KeysOf(PlaceNotation(local.Measure(0, 0), positions[i], nId, {{values[i], {nId}}})));
            }
        }
        // Below: evenly spaced, as four quarters.
        for (size_t i = 0; i < keys.size(); ++i)
            PlaceTabChord(local.Measure(1, 0), static_cast<int>(i) * TAB_RHYTHM_QUARTER_STEP, 51 + static_cast<int>(i),
                          keys[i], EIGHTH);
        // The lower chords start as eighths. Under a treble clef they take the rhythm above; under
        // percussion or tablature their own even spacing decides and makes them quarters. Chords
        // left unchanged would fail for all three kinds.
        local.manager.LinkTablatureStaves();
        EXPECT_EQ(Rhythm(local.Measure(1, 0)),
                  nKind == CClefChunk::kindTreble ? "0:3.0 0:5.0 0:5.0 0:4.0" : "0:4.0 0:4.0 0:4.0 0:4.0");
    }
}

} // namespace
} // namespace tv
