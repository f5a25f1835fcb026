#include "MIDI/MidiAccent.h"
#include "MIDI/MidiArpeggio.h"
#include "MIDI/MidiCrescendo.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiStaccatoTenuto.h"
#include "MIDI/MidiVelocityAsMod.h"

#include "NoteGroupBench.h"
#include "Score/ArpeggioChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

// The stem's articulation block with the marks and percentages given.
void Mark(CStemChunk* pStem, std::initializer_list<std::pair<int, BYTE>> bytes)
{
    CStemChunk::Articulations block = pStem->GetArticulations();
    for (auto [nByte, nValue] : bytes)
        block[static_cast<size_t>(nByte)] = nValue;
    pStem->ChangeArticulations(nullptr, block);
}

// The groups read the stem's percentages when they play; bit 7 of a
// percentage switches its effect off, but never the sforzato's.
TEST(MidiArticulationGroup, PercentagesComeFromTheBoundStem)
{
    struct Case {
        BYTE nStaccato, nTenuto, nAccent;
        int nStaccatoLength, nTenutoLength, nAccentRaise;
    };
    const Case cases[] = {
        {50, 30, 15, 240, 624, 15},
        {0x80 + 50, 0x80 + 30, 0x80 + 15, -1, -1, -1},
        {0, 0, 0, 1, 480, 0}, // a staccato note still sounds
    };
    for (const Case& c : cases) {
        CStemChunk stem(1);
        CStemChunk::Articulations block = stem.GetArticulations();
        block[CStemChunk::artStaccatoLength] = c.nStaccato;
        block[CStemChunk::artTenutoLengthening] = c.nTenuto;
        block[CStemChunk::artAccentStrength] = c.nAccent;
        stem.ChangeArticulations(nullptr, block);
        const auto bound = [&stem](auto&& group) -> auto& {
            group.SetChunk(&stem);
            return group;
        };
        EXPECT_EQ(bound(CMidiStaccatoTenuto(-1, TRUE)).GetSoundingLength(480), c.nStaccatoLength);
        EXPECT_EQ(bound(CMidiStaccatoTenuto(-1, FALSE)).GetSoundingLength(480), c.nTenutoLength);
        EXPECT_EQ(bound(CMidiAccent(-1, CMidiNoteGroup::kindAccent)).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(bound(CMidiAccent(-1, CMidiNoteGroup::kindStrongAccent)).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(bound(CMidiAccent(-1, CMidiNoteGroup::kindSforzato)).GetVelocityRaise(), 30);
        EXPECT_EQ(bound(CMidiAccent(-1, CMidiNoteGroup::kindSforzando)).GetVelocityRaise(), 30);
    }
}

// An accent raises the head's velocity by its percentage, clamped; the
// sforzato raises by 30 % even when the accent percentage is off, which
// silences the accents; tied pieces take the velocity along.
TEST(MidiArticulationGroup, AccentsRaiseTheHeadVelocity)
{
    struct Case {
        const char* pszName;
        int nByte;
        BYTE nMark;
        BYTE nStrength;
        int nVelocity;
        int nPlayed;
    };
    const Case cases[] = {
        {"accent 15 %", CStemChunk::artAccent, 1, 15, 80, 92},
        {"accent clamped", CStemChunk::artAccent, 1, 15, 120, 127},
        {"strong accent 40 %", CStemChunk::artSoftAccent, 1, 40, 50, 70},
        {"sforzato", CStemChunk::artSforzato, 1, 0x80 + 15, 80, 104},
        {"sforzando", CStemChunk::artSforzato, 2, 15, 80, 104},
        {"accent switched off", CStemChunk::artAccent, 1, 0x80 + 15, 80, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench;
        CStemChunk* pStem = bench.Stem(0, 360, {0}, 240, c.nVelocity);
        Mark(pStem, {{c.nByte, c.nMark}, {CStemChunk::artAccentStrength, c.nStrength}});
        ASSERT_EQ(pStem->GetArticulationGroupCount(), 1);
        bench.Track()->SetNoteDuration(NoteGroupBench::NoteOf(pStem), 240);
        bench.Bar(0)->Render();
        EXPECT_EQ(NoteGroupBench::NoteOf(pStem)->GetVelocity(), c.nPlayed);
        EXPECT_EQ(NoteGroupBench::NoteOf(pStem)->GetNextPiece()->GetVelocity(), c.nPlayed);
        EXPECT_EQ(NoteGroupBench::NoteOf(pStem)->GetWrittenVelocity(), c.nVelocity);
    }
}

// Staccato plays a percentage of the note, tenuto lengthens it, going on
// in a tied piece the group owns in the next bar but never past the last
// bar line; a switched-off percentage changes nothing.
TEST(MidiArticulationGroup, StaccatoShortensAndTenutoLengthensAcrossTheBar)
{
    struct Case {
        const char* pszName;
        int nMark;
        BYTE nPercent;
        int nBar;
        int nTick;
        int nLength;
        int nBars;
        std::string notes;
    };
    const Case cases[] = {
        {"staccato 50 %", CStemChunk::artStaccato, 50, 0, 0, 120, 2, "0:64+60"},
        {"staccato of one tick", CStemChunk::artStaccato, 50, 0, 0, 1, 2, "0:64+1"},
        {"staccato off", CStemChunk::artStaccato, 0x80 + 50, 0, 0, 120, 2, "0:64+120"},
        {"tenuto into the next bar", CStemChunk::artTenuto, 30, 0, 360, 120, 2, "360:64+120 ~480:64+36"},
        {"tenuto in the last bar", CStemChunk::artTenuto, 30, 1, 360, 120, 2, "840:64+120"},
        {"tenuto inside its bar", CStemChunk::artTenuto, 30, 0, 0, 100, 2, "0:64+130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench(c.nBars);
        CStemChunk* pStem = bench.Stem(c.nBar, c.nTick, {0}, c.nLength);
        const int nPercentByte =
            c.nMark == CStemChunk::artStaccato ? CStemChunk::artStaccatoLength : CStemChunk::artTenutoLengthening;
        Mark(pStem, {{c.nMark, 1}, {nPercentByte, c.nPercent}});
        bench.Bar(c.nBar)->Render();
        EXPECT_EQ(bench.Notes(), c.notes);
        CMidiNote* pNote = NoteGroupBench::NoteOf(pStem);
        EXPECT_EQ(pNote->GetWrittenDuration(), c.nLength);
        const auto* pGroup = static_cast<const CMidiStaccatoTenuto*>(pStem->GetArticulationGroup(0));
        if (CMidiNote* pPiece = pNote->GetNextPiece()) {
            EXPECT_EQ(pPiece->GetNoteGroup(), pGroup);
            EXPECT_EQ(pGroup->GetAdded(), std::vector<CMidiNote*>{pPiece});
        } else {
            EXPECT_TRUE(pGroup->GetAdded().empty());
        }
    }
}

// A slur lengthens each note into the next by its percentage, but no
// note past the end of the last one; switched off it only trims to that end.
TEST(MidiArticulationGroup, ASlurOverlapsItsNotesUpToItsEnd)
{
    for (const BOOL bOn : {TRUE, FALSE}) {
        NoteGroupBench bench;
        CSlurChunkData slur(700);
        slur.SetExtendDurationValue(25, bOn);
        CMidiSlur* pGroup = slur.GetMidiSlur();
        for (int nTick : {0, 120, 240})
            pGroup->AddEvent(bench.Note(0, nTick, 60 + nTick / 120));
        bench.Bar(0)->Render();
        EXPECT_EQ(bench.Notes(), bOn ? "0:60+150 120:61+150 240:62+120" : "0:60+120 120:61+120 240:62+120");
    }
}

// A crescendo ramps the velocities over its notes' ticks, played and
// written alike, each step truncated.
TEST(MidiArticulationGroup, ACrescendoRampsOverTheTicksOfItsNotes)
{
    NoteGroupBench bench;
    CHairpinChunkData hairpin(700, 1);
    hairpin.SetBeginPermill(753);
    hairpin.SetEndPermill(1129);
    ASSERT_EQ(hairpin.GetBeginVelocity(), 64);
    ASSERT_EQ(hairpin.GetEndVelocity(), 96);
    std::vector<CMidiNote*> notes;
    for (int nTick : {0, 120, 240, 360}) {
        notes.push_back(bench.Note(0, nTick, 60));
        hairpin.GetMidiPartner()->AddEvent(notes.back());
    }
    bench.Bar(0)->Render();
    std::vector<int> velocities;
    for (const CMidiNote* pNote : notes) {
        velocities.push_back(pNote->GetVelocity());
        EXPECT_EQ(pNote->GetWrittenVelocity(), pNote->GetVelocity());
    }
    EXPECT_EQ(velocities, (std::vector<int>{64, 74, 85, 96}));
}

// An arpeggio spreads a chord over spread / 128 of its shortest note,
// lowest first (highest first downward), equal keys together, every note
// keeping its end; a chain renders once over all its members' notes.
TEST(MidiArticulationGroup, AnArpeggioStaggersTheChordAndKeepsItsEnds)
{
    struct Case {
        const char* pszName;
        int nKind;
        std::vector<std::pair<int, int>> notes; // tick, key
        BOOL bChained;
        std::string played;
    };
    const Case cases[] = {
        {"upward", 0, {{0, 60}, {0, 64}, {0, 67}}, FALSE, "0:60+120 10:64+110 20:67+100"},
        {"downward", CMidiArpeggio::DIRECTION_DOWN, {{0, 60}, {0, 64}, {0, 67}}, FALSE, "0:67+120 10:64+110 20:60+100"},
        {"a chain over two members", 0, {{0, 60}, {0, 64}, {0, 67}, {0, 72}}, TRUE,
         "0:60+120 8:64+112 15:67+105 23:72+97"},
        {"equal keys start together", 0, {{0, 60}, {0, 60}, {0, 67}}, FALSE, "0:60+120 0:60+120 15:67+105"},
        {"not together", 0, {{0, 60}, {10, 64}}, FALSE, "0:60+120 10:64+120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench;
        CArpeggioChunk first(700, c.nKind);
        CArpeggioChunk second(701, c.nKind);
        if (c.bChained)
            first.SetNext(&second, TRUE);
        for (size_t i = 0; i < c.notes.size(); ++i) {
            CArpeggioChunk& member = c.bChained && i >= 2 ? second : first;
            member.GetMidiArpeggio()->AddEvent(bench.Note(0, c.notes[i].first, c.notes[i].second));
        }
        bench.Bar(0)->Render();
        std::string text;
        std::vector<CMidiNote*> notes;
        first.GetMidiArpeggio()->CollectChainNotes(notes);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const CMidiNote* a, const CMidiNote* b) { return a->GetAbsoluteTime() < b->GetAbsoluteTime(); });
        for (const CMidiNote* pNote : notes)
            text += (text.empty() ? "" : " ") + std::to_string(pNote->GetAbsoluteTime()) + ":"
                    + std::to_string(pNote->GetKey()) + "+" + std::to_string(pNote->GetPlayedDuration());
        EXPECT_EQ(text, c.played);
        if (c.bChained)
            first.SetNext(nullptr, TRUE);
    }
}

// The modulation event carries the mean note-on velocity of the chord's
// MIDI notes at the chord's onset on its own track; one deleted by hand is
// made again, and a head without a MIDI note is left out.
TEST(MidiVelocityAsMod, TheControllerCarriesTheMeanVelocityAtTheOnset)
{
    NoteGroupBench bench;
    CStemChunk* pStem = bench.Stem(1, 240, {0}, 120, 60);
    scoretest::AddHead(pStem->GetVerticalEvent(), 0, 900, STAFF_STEP_BOTTOM_LINE + 2);
    CMidiVelocityAsMod group(-1);
    group.SetChunk(pStem);
    EXPECT_EQ(group.GetControllerValue(), 60 * 16383 / 128);
    auto pNote = std::make_unique<CMidiNote>(bench.Midi().NextObjectId(), 67, 100, 240, 120);
    static_cast<CMidiNote*>(bench.Bar(1)->AddEvent(std::move(pNote)))->SyncWithChunk(pStem->GetHead(1));
    group.SetChunk(pStem);
    EXPECT_EQ(group.GetControllerValue(), 10239);
    EXPECT_TRUE(group.HasMeasure(bench.Bar(1)));
    EXPECT_TRUE(group.HasMeasure(bench.FirstTrack()->GetMeasureByIndex(1)));

    for (int nRound = 0; nRound < 2; ++nRound) {
        group.Render(bench.Bar(1));
        CMidiControlEvent* pEvent = group.GetControllerEvent();
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(pEvent->GetMeasure(), bench.Bar(1));
        EXPECT_EQ(pEvent->GetAbsoluteTime(), 480 + 240);
        EXPECT_EQ(pEvent->GetController(), 1);
        EXPECT_EQ(pEvent->GetValue(), 10239);
        EXPECT_EQ(pEvent->GetNoteGroup(), &group);
        // Deleted by hand: the group forgets it and the next render makes another.
        bench.Bar(1)->RemoveEvent(pEvent, TRUE).reset();
        EXPECT_EQ(group.GetControllerEvent(), nullptr);
    }
    group.Render(bench.Bar(1));
    group.SetChunk(nullptr);
    EXPECT_EQ(group.GetControllerEvent(), nullptr);
    EXPECT_TRUE(group.GetMeasures().empty());
    EXPECT_EQ(bench.Bar(1)->FindNextOfKind(nullptr, CMidiTrackEvent::statusControl, 1), nullptr);
}

// While setting 1825 is on, a chord keeps a velocity-as-modulation group;
// a rest never has one, and the setting switched off takes it away.
TEST(MidiVelocityAsMod, ChordsKeepAGroupWhileTheSettingIsOn)
{
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner owner;
    owner.CreateVisibleSet(false);
    auto pItem = std::make_unique<CPropertyItem_bool>(1825u);
    pItem->Init(true, false);
    CPropertyItem_bool* pSwitch = pItem.get();
    owner.GetVisibleSet()->AddItem(std::move(pItem));
    SetSettings(&owner);

    scoretest::TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent =
        scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::QUARTER, -scoretest::QUARTER});
    auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pStem->GetVelocityModGroup(), nullptr);
    EXPECT_EQ(pStem->GetVelocityModGroup()->GetChunk(), pStem);
    EXPECT_EQ(pEvent->GetVoiceChunk(1)->GetVelocityModGroup(), nullptr);
    EXPECT_EQ(pStem->GetVelocityModGroup()->GetControllerValue(), -1);

    auto pChord = std::make_unique<CTabulatureStemChunk>(13, scoretest::QUARTER);
    pChord->SetVoiceSlot(2);
    ASSERT_TRUE(pChord->AttachToVerticalEvent(pEvent));
    CTabulatureStemChunk* pTab = pChord.release();
    pTab->CreateHead(14);
    EXPECT_EQ(pTab->GetVelocityModGroup()->GetChunk(), pTab);

    pSwitch->m_current = false;
    pStem->UpdateVelocityGroup();
    EXPECT_EQ(pStem->GetVelocityModGroup(), nullptr);
    SetSettings(pPrevious);
}

} // namespace
} // namespace tv
