#include "../IO/ZuzTestBytes.h"
#include "../Score/GridTestSupport.h"
#include "../Score/ScoreFileBytes.h"
#include "../Score/ScoreTestModel.h"
#include "../TestData.h"
#include "IO/ZuzReader.h"
#include "MIDI/MidiFermata.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "ConversionDocument.h"
#include "MidiLinkFaults.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Score/AutoDrumTrack.h"
#include "Score/StaffPositionWord.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tv::midi_test {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;

constexpr int QUARTER = 4;
constexpr int HALF = 3;
constexpr int WHOLE = 2;
constexpr int EIGHTH = 5;

std::string Offsets(const CMidiTrackEvent& event)
{
    return "@" + std::to_string(event.GetPlayedOffset()) + "," + std::to_string(event.GetWrittenOffset());
}

// One line per event that is not a note-off: bar, track, offsets, status
// and the kind's values; notes with key, played and written duration,
// velocity, tie links and the group that made them.
std::string DumpEvents(const CMidi& midi, BOOL bWithFirstTrack = FALSE)
{
    std::string text;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (const CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
            for (int t = bWithFirstTrack ? 0 : 1; t < pBar->GetMeasureCount(); ++t) {
                const CMidiMeasure* pMeasure = pBar->GetMeasure(t);
                for (int i = 0; pMeasure != nullptr && i < pMeasure->GetEventCount(); ++i) {
                    const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                    if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff || pEvent->IsEndOfTrack())
                        continue;
                    std::string line = "b" + std::to_string(pBar->GetBarIndex()) + " t" + std::to_string(t) + " "
                                       + Offsets(*pEvent) + " s" + std::to_string(pEvent->GetStatus());
                    if (const auto* pNote = EventCast<CMidiNote>(pEvent)) {
                        line += " k" + std::to_string(pNote->GetKey()) + " d"
                                + std::to_string(pNote->GetPlayedDuration()) + "/"
                                + std::to_string(pNote->GetWrittenDuration()) + " v"
                                + std::to_string(pNote->GetVelocity()) + "/"
                                + std::to_string(pNote->GetWrittenVelocity());
                        if (pNote->GetNextPiece() != nullptr)
                            line += " tie>";
                        if (pNote->GetPrevPiece() != nullptr)
                            line += " <tie";
                        if (pNote->GetNoteChunk() == nullptr)
                            line += " nochunk";
                    } else if (const auto* pControl = EventCast<CMidiControlEvent>(pEvent)) {
                        line += " c" + std::to_string(pControl->GetController()) + "="
                                + std::to_string(pControl->GetValue());
                    } else if (const auto* pProgram = EventCast<CMidiProgramChange>(pEvent)) {
                        line += " p" + std::to_string(pProgram->GetProgram())
                                + (pProgram->FollowsInstrument() ? "f" : "");
                    } else if (const auto* pTempo = EventCast<CMidiTempo>(pEvent)) {
                        line += " us" + std::to_string(pTempo->GetMicrosecondsPerQuarter());
                    } else if (const auto* pLyric = EventCast<CMidiLyricText>(pEvent)) {
                        line += " '" + std::string(pLyric->GetString()) + "'";
                    } else {
                        line += DumpEventValues(*pEvent);
                    }
                    if (pEvent->GetNoteGroup() != nullptr)
                        line += " group";
                    text += line + "\n";
                }
            }
        }
    }
    return text;
}

std::string BarTable(const CMidiPart& part)
{
    std::string text;
    for (const CMidiSystem* pBar = part.GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
        const CMidiMeter& meter = pBar->GetMeter();
        text += std::to_string(pBar->GetBarIndex()) + " " + std::to_string(meter.nNumerator) + "/"
                + std::to_string(meter.nDenominator) + " x" + std::to_string(pBar->GetRepeatCount()) + " own"
                + std::to_string(pBar->HasOwnMeter()) + " len" + std::to_string(pBar->GetBarLength()) + " @"
                + std::to_string(pBar->GetStartTick()) + "\n";
    }
    return text;
}

TEST(ScoreToMidi, AScoreWithoutPartsBuildsNothingAndFails)
{
    ConversionDocument doc;
    doc.Build();
    EXPECT_TRUE(IsScoreMidiSyncEnabled());
    EXPECT_EQ(doc.midi.GetPartCount(), 0);
    EXPECT_FALSE(ConvertScoreToMidi(&doc.score, &doc.midi));
    EXPECT_EQ(doc.midi.GetPartCount(), 0);
}

// Parts, bars, tracks and measures made as partners take their score
// partner's ids and link both ways; the part's own track 0 has no staff.
TEST(ScoreToMidi, PartnersTakeTheScoreIdsAndOssiaStavesGetNoTrack)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(0, 0);
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    manager.CreateStaff(0, CStaff::kindOssiaAbove, 1);
    manager.CreateStaff(0, CStaff::kindNormal, 2);
    for (int k = 0; k < 2; ++k)
        manager.CreateSystemWithMeasures(k, 1000, CBarlineChunk::kindSingle);
    doc.Build();

    ASSERT_EQ(doc.midi.GetPartCount(), 1);
    const CMidiPart* pPart = doc.midi.GetPart(0);
    EXPECT_EQ(pPart->GetObjectId(), doc.score.GetPart(0)->GetObjectId());
    EXPECT_EQ(pPart->GetScorePart(), doc.score.GetPart(0));
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 3);
    EXPECT_EQ(pPart->GetTrack(0)->GetStaff(), nullptr);
    EXPECT_EQ(pPart->GetTrack(1)->GetStaff(), manager.GetStaff(0));
    EXPECT_EQ(pPart->GetTrack(2)->GetStaff(), manager.GetStaff(2));
    EXPECT_EQ(pPart->GetTrack(2)->GetObjectId(), manager.GetStaff(2)->GetObjectId());
    ASSERT_EQ(pPart->GetBarCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const CMidiSystem* pBar = pPart->GetBarByIndex(k);
        EXPECT_EQ(pBar->GetScoreSystem(), manager.GetSystem(k));
        EXPECT_EQ(pBar->GetObjectId(), manager.GetSystem(k)->GetObjectId());
        for (int s : {0, 2}) {
            const CMidiMeasure* pMeasure = pBar->GetMeasureOfTrack(pPart->GetTrack(s == 0 ? 1 : 2));
            ASSERT_NE(pMeasure, nullptr);
            EXPECT_EQ(pMeasure->GetScoreMeasure(), manager.GetStaff(s)->GetMeasure(k));
            EXPECT_EQ(pMeasure->GetObjectId(), manager.GetStaff(s)->GetMeasure(k)->GetObjectId());
        }
        ASSERT_NE(pBar->GetMeasure(0), nullptr);
        EXPECT_EQ(pBar->GetMeasure(0)->GetScoreMeasure(), nullptr);
    }
    // The first tempo stands at 0 in track 0's first measure: 100 quarters.
    ASSERT_NE(doc.midi.GetFirstTempo(), nullptr);
    EXPECT_EQ(doc.midi.GetFirstTempo()->GetMeasure(), pPart->GetTrack(0)->GetFirstMeasure());
    EXPECT_EQ(doc.midi.GetFirstTempo()->GetMicrosecondsPerQuarter(), 600000);
    EXPECT_EQ(doc.midi.GetDivision(), 120);
}

// Notes at the bar's end: one running past it is cut there, one starting
// at or past it sounds for nothing at the end; chords keep head order.
TEST(ScoreToMidi, NotesAreCutAtTheBarEnd)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    Chord(pMeasure, 1000, 1, HALF, {0, 2});
    Chord(pMeasure, 9000, 2, QUARTER, {4});
    Chord(pMeasure, 17000, 3, HALF, {5});
    Chord(pMeasure, 25000, 4, QUARTER, {6});
    Retime(manager);
    doc.Build();
    EXPECT_EQ(DumpEvents(doc.midi), "b0 t1 @0,0 s192 p0f\n"
                                    "b0 t1 @0,0 s255 m89=0000\n"
                                    "b0 t1 @0,0 s144 k64 d240/240 v85/85\n"
                                    "b0 t1 @0,0 s144 k67 d240/240 v85/85\n"
                                    "b0 t1 @240,240 s144 k71 d120/120 v85/85\n"
                                    "b0 t1 @360,360 s144 k72 d120/120 v85/85\n"
                                    "b0 t1 @480,480 s144 k74 d0/0 v85/85\n");
}

// A fermata read from a file comes without its playback group: the build
// makes it, and a chunk without a fermata gets none.
TEST(ScoreToMidi, TheBuildGivesAFermataItsPlaybackGroup)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    auto* pHeld = static_cast<CDurationChunk*>(Chord(pMeasure, 1000, 1, HALF, {0})->GetVoiceChunk(0));
    auto* pPlain = static_cast<CDurationChunk*>(Chord(pMeasure, 17000, 2, HALF, {2})->GetVoiceChunk(0));
    pHeld->ChangeFermata(nullptr, 1);
    pHeld->SetFermataGroup(nullptr);
    Retime(manager);
    doc.Build();
    EXPECT_NE(pHeld->GetFermataGroup(), nullptr);
    EXPECT_EQ(pPlain->GetFermataGroup(), nullptr);
}

// A tie links equal keys that touch: across the bar only from the bar's
// end to offset 0 of the next measure.
TEST(ScoreToMidi, TiesLinkOnlyNotesThatTouch)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 2);
    CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
    CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(0);
    CVerticalEventChunk* pA = Chord(pFirst, 1000, 1, HALF, {2});
    CVerticalEventChunk* pB = Chord(pFirst, 16000, 2, HALF, {4});
    CVerticalEventChunk* pC = Chord(pSecond, 1000, 3, HALF, {4});
    CVerticalEventChunk* pD = Chord(pSecond, 16000, 4, QUARTER, {2});
    Retime(manager);
    // B reaches the bar's end and C starts the next bar; A is tied to a
    // head that does not start where A ends.
    ASSERT_NE(FirstHead(pB)->TieTo(nullptr, FirstHead(pC), FALSE, FALSE), nullptr);
    ASSERT_NE(FirstHead(pA)->TieTo(nullptr, FirstHead(pD), FALSE, FALSE), nullptr);
    doc.Build();
    EXPECT_EQ(DumpEvents(doc.midi), "b0 t1 @0,0 s192 p0f\n"
                                    "b0 t1 @0,0 s255 m89=0000\n"
                                    "b0 t1 @0,0 s144 k67 d240/240 v85/85\n"
                                    "b0 t1 @240,240 s144 k71 d240/240 v85/85 tie>\n"
                                    "b1 t1 @0,0 s144 k71 d240/240 v85/85 <tie\n"
                                    "b1 t1 @240,240 s144 k67 d120/120 v85/85\n");
    EXPECT_TRUE(IsMidiNoteContinuation(FirstHead(pB)->GetMidiNote(), FirstHead(pC)->GetMidiNote()));
    EXPECT_FALSE(IsMidiNoteContinuation(FirstHead(pA)->GetMidiNote(), FirstHead(pD)->GetMidiNote()));
    EXPECT_FALSE(IsMidiNoteContinuation(nullptr, FirstHead(pD)->GetMidiNote()));
}

// A grace note's lead moves the written onset of the note it leads back
// and lengthens its written duration; the played onset stays.
TEST(ScoreToMidi, AGraceLeadShiftsTheWrittenOnset)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    Chord(pMeasure, 1000, 11, QUARTER, {0});
    CVerticalEventChunk* pGrace = PlaceEvent(pMeasure, 8000, 2, {EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    AddHead(pGrace, 0, 201, STAFF_STEP_BOTTOM_LINE + 3);
    Chord(pMeasure, 9000, 3, QUARTER, {2});
    Retime(manager);
    doc.Build();
    // The appoggiatura sounds a third of its eighth (20 ticks) at the
    // main note's place, which it takes from that note.
    EXPECT_EQ(DumpEvents(doc.midi), "b0 t1 @0,0 s192 p0f\n"
                                    "b0 t1 @0,0 s255 m89=0000\n"
                                    "b0 t1 @0,0 s144 k64 d120/120 v85/85\n"
                                    "b0 t1 @120,120 s144 k69 d20/60 v106/106\n"
                                    "b0 t1 @140,120 s144 k67 d100/120 v85/85\n");
}

// Meter: 3/0 plays as 3/3; a multi-measure rest of 4 repeats its bar
// four times; with 8321 = 1 no bar keeps its own meter.
TEST(ScoreToMidi, BarsTakeMeterRepeatsAndTheOwnMeterRule)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 3);
    manager.GetSystem(0)->SetTimeSignature(nullptr, 3, 0);
    manager.GetSystem(1)->SetTimeSignature(nullptr, 2, 4);
    manager.GetSystem(1)->SetMultiRestRecorded(nullptr, 4);
    manager.GetSystem(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 0);
    manager.GetSystem(2)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    Retime(manager);
    doc.Build();
    // Meter, repetitions, own meter and one measure's length per bar; a bar
    // without its own meter is as long as its system.
    EXPECT_EQ(BarTable(*doc.midi.GetPart(0)), "0 3/3 x1 own0 len0 @0\n"
                                              "1 2/4 x4 own1 len240 @0\n"
                                              "2 2/4 x1 own1 len240 @960\n");

    doc.SetPlayAsWritten(1);
    ConvertScoreToMidi(&doc.score, &doc.midi);
    EXPECT_EQ(BarTable(*doc.midi.GetPart(0)), "0 3/3 x1 own0 len0 @0\n"
                                              "1 2/4 x4 own0 len0 @0\n"
                                              "2 2/4 x1 own0 len0 @0\n");
}

// The first verse alone: "_" is empty, a hyphen is dropped, another
// connector stays; no syllable, no event.
TEST(ScoreToMidi, LyricsOfTheFirstVerseBecomeLyricEvents)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    CVerticalEventChunk* pA = Chord(pMeasure, 1000, 11, QUARTER, {0});
    CVerticalEventChunk* pB = Chord(pMeasure, 9000, 2, QUARTER, {1});
    CVerticalEventChunk* pC = Chord(pMeasure, 17000, 3, QUARTER, {2});
    CVerticalEventChunk* pD = Chord(pMeasure, 25000, 4, QUARTER, {3});
    pA->SetLyricText(nullptr, 0, "Frue", '-');
    pB->SetLyricText(nullptr, 0, "_", ' ');
    pC->SetLyricText(nullptr, 0, "ling", ' ');
    pD->SetLyricText(nullptr, 1, "second", ' ');
    Retime(manager);
    doc.Build();
    std::string lyrics;
    const CMidiMeasure* pMidiMeasure = pMeasure->GetMidiMeasure();
    for (int i = 0; i < pMidiMeasure->GetEventCount(); ++i) {
        if (const auto* pLyric = EventCast<CMidiLyricText>(pMidiMeasure->GetEvent(i)))
            lyrics += Offsets(*pLyric) + "'" + std::string(pLyric->GetString()) + "' ";
    }
    EXPECT_EQ(lyrics, "@0,0'Frue' @120,120'' @240,240'ling ' ");
    EXPECT_EQ(EventCast<CMidiLyricText>(pA->GetMidiEvent())->GetVerticalEvent(), pA);

    // The syllable goes: the refill removes its event.
    pC->SetLyricText(nullptr, 0, "", ' ');
    CMidiTrackEvent* pEvent = pC->GetMidiEvent();
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->SyncFromChunk(), nullptr);
    EXPECT_EQ(pC->GetMidiEvent(), nullptr);
}

// Controllers 0 to 31 keep 14 bits, the others 7 (300 & 127 = 44); a tempo mark of 80
// dotted quarters plays 120 quarters a minute.
TEST(ScoreToMidi, ControllersAreMaskedAndTempoMarksCountInQuarters)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    Chord(pMeasure, 1000, 1, WHOLE, {0});
    CControlEvChunk::Create(nullptr, pMeasure, 501, 0, 0, 64, 300);
    CControlEvChunk::Create(nullptr, pMeasure, 502, 21504, 0, 1, 300);
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(nullptr, pMeasure, 16000, 503);
    ASSERT_NE(pMark, nullptr);
    pMark->SetValues(QUARTER, 1, 80, 1);
    Retime(manager);
    doc.Build();
    // The mark's time lies between the whole note's start and end.
    EXPECT_EQ(DumpEvents(doc.midi, TRUE), "b0 t0 @0,0 s255 m88=04027808\n"
                                          "b0 t0 @0,0 s255 us600000\n"
                                          "b0 t0 @226,226 s255 us500000\n"
                                          "b0 t1 @0,0 s192 p0f\n"
                                          "b0 t1 @0,0 s255 m89=0000\n"
                                          "b0 t1 @0,0 s176 c64=44\n"
                                          "b0 t1 @0,0 s144 k64 d480/480 v85/85\n"
                                          "b0 t1 @60,60 s176 c1=300\n");
    EXPECT_EQ(NoteValueToTicks(QUARTER, 1, 80), 120);
    EXPECT_EQ(QuarterValueToNoteValue(120, QUARTER, 1), 80);
    EXPECT_EQ(NoteValueToTicks(0, 0, 90), 90);
    EXPECT_EQ(NoteValueToTicks(HALF, 0, 60), 120);
}

// A score opening with a tempo mark, saved and opened again: the mark's
// tempo sounds from the start, after the default tempo at the same tick.
TEST(ScoreToMidi, ATempoMarkAtTheStartOfAReopenedScoreSetsTheOpeningTempo)
{
    ConversionDocument written;
    CSystemManager& manager = written.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(nullptr, pMeasure, 0, 503);
    ASSERT_NE(pMark, nullptr);
    pMark->SetValues(QUARTER, 0, 120, 1);
    Chord(pMeasure, 1000, 11, QUARTER, {0});
    Chord(pMeasure, 2000, 12, QUARTER, {2});
    Retime(manager);
    ConversionDocument doc;
    const ZuzBytes bytes = scoretest::WrittenScore(written.score);
    CZuzReader reader = scoretest::DocumentReader(bytes);
    ASSERT_TRUE(doc.score.LoadZuz(&doc, reader));
    doc.Build();
    EXPECT_EQ(DumpEvents(doc.midi, TRUE), "b0 t0 @0,0 s255 m88=04027808\n"
                                          "b0 t0 @0,0 s255 us600000\n"
                                          "b0 t0 @0,0 s255 us500000\n"
                                          "b0 t1 @0,0 s192 p0f\n"
                                          "b0 t1 @0,0 s255 m89=0000\n"
                                          "b0 t1 @0,0 s144 k64 d120/120 v85/85\n"
                                          "b0 t1 @120,120 s144 k67 d120/120 v85/85\n");
    const auto* pTempo = EventCast<CMidiTempo>(doc.midi.FindTempoAt(1));
    ASSERT_NE(pTempo, nullptr);
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 500000);
    EXPECT_NE(pTempo, doc.midi.GetFirstTempo());
}

// A controller chunk playing on more events than it has values keeps the
// first ones, refilled in their place, and deletes the rest.
TEST(ScoreToMidi, ExtraControllerEventsAreDeleted)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    auto* pChunk = CControlEvChunk::Create(nullptr, pMeasure, 501, 0, 0, 10, 64);
    Retime(manager);
    doc.Build();
    CMidiMeasure* pMidiMeasure = pMeasure->GetMidiMeasure();
    for (int i = 0; i < 2; ++i) {
        auto pExtra = std::make_unique<CMidiControlEvent>(900 + i, 11, 5);
        pChunk->AddListener(pExtra.get(), i + 1);
        pMidiMeasure->AddEvent(std::move(pExtra));
    }
    pChunk->SetEventValue(nullptr, 0, 70);
    ASSERT_EQ(pChunk->GetListeners().size(), 3U);
    ConvertChunkToMidi(pChunk, pMidiMeasure, nullptr);
    EXPECT_EQ(pChunk->GetListeners().size(), 1U);
    EXPECT_EQ(DumpEvents(doc.midi), "b0 t1 @0,0 s192 p0f\nb0 t1 @0,0 s255 m89=0000\nb0 t1 @0,0 s176 c10=70\n");
}

// The events of DumpEvents in line order: what a step keeps or gives back,
// whatever the order of the events at one tick.
std::string SortedEvents(const CMidi& midi)
{
    std::vector<std::string> lines;
    std::istringstream text(DumpEvents(midi));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line;
    return sorted;
}

// Deleting a staff's content leaves the companion of a pedal step in the
// other staff of its brace, and the sustain events the companion plays in
// the cleared staff stay with it: undo and redo give back the same events.
TEST(ScoreToMidi, DeletingAStaffsContentKeepsThePedalEventsOfACompanion)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(2, 1);
    manager.GetStaff(0)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
    manager.GetStaff(1)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
    CMeasure* pPedalled = manager.GetSystem(0)->GetMeasure(0);
    Chord(manager.GetSystem(0)->GetMeasure(1), 1000, 10, HALF, {2});
    doc.manager.BeginOperation(IDS_PASTE);
    CLongPedalChunkData* pLine =
        CreatePedalLine(&doc.manager, CLongPedalChunkData::KIND_PLAIN, pPedalled, 0x1000, pPedalled, 0x2000);
    doc.manager.EndOperation();
    ASSERT_NE(pLine, nullptr);
    for (CLongPedalStepChunk* pStep : pLine->GetSteps())
        pStep->UpdateVisitors();
    Retime(manager);
    doc.Build();
    const std::string strBefore = SortedEvents(doc.midi);
    const std::string strNote = "b0 t2 @0,0 s144 k67 d240/240 v85/85\n";
    ASSERT_NE(strBefore.find(strNote), std::string::npos);
    ASSERT_NE(strBefore.find("b0 t2 @60,60 s176 c64=127\n"), std::string::npos);

    doc.manager.BeginOperation(IDS_PASTE);
    manager.GetStaff(1)->DeleteContent(&doc.manager);
    doc.manager.EndOperation();
    // Only the note goes: the bar's key and the companion's events stay.
    std::string strExpected = strBefore;
    strExpected.erase(strExpected.find(strNote), strNote.size());
    EXPECT_EQ(SortedEvents(doc.midi), strExpected);
    ExpectUndoRedo(doc, strBefore, SortedEvents);
    ASSERT_EQ(pLine->GetFirstStep()->GetVisitors().size(), 1u);
    EXPECT_EQ(pLine->GetFirstStep()->GetVisitors().front()->GetListeners().size(), 8u);
}

// The refill leaves a program change that follows its instrument alone;
// the chunk's own conversion refills it and sets the instrument's program.
TEST(ScoreToMidi, AFollowingProgramChangeIsRefilledOnlyByItsChunk)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    auto* pChunk = CProgramChangeChunk::Create(nullptr, pMeasure, 501, 0, 0, 40);
    Retime(manager);
    doc.Build();
    auto* pEvent = EventCast<CMidiProgramChange>(pChunk->GetMidiEvent());
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetProgram(), 40);
    pEvent->SetFollowsInstrument(TRUE);
    pChunk->SetProgram(nullptr, 41);
    pEvent->SetProgram(7);
    EXPECT_EQ(pEvent->SyncFromChunk(), pEvent);
    EXPECT_EQ(pEvent->GetProgram(), 7);
    EXPECT_EQ(ConvertChunkToMidi(pChunk, pMeasure->GetMidiMeasure(), pEvent), pEvent);
    EXPECT_EQ(pEvent->GetProgram(), 41);
    EXPECT_EQ(pEvent->GetInstrument()->GetStoredProgram(), 41);
}

// While the switch is off a note conversion changes nothing.
TEST(ScoreToMidi, NoteConversionsWaitForTheSwitch)
{
    ConversionDocument doc;
    CSystemManager& manager = doc.AddPart(1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    CVerticalEventChunk* pEvent = Chord(pMeasure, 1000, 11, QUARTER, {0});
    Retime(manager);
    EXPECT_EQ(FirstHead(pEvent)->GetMidiKey(FALSE), 64);
    doc.Build();
    EXPECT_EQ(FirstHead(pEvent)->GetMidiKey(FALSE), 64);
    CMidiNote* pNote = FirstHead(pEvent)->GetMidiNote();
    ASSERT_NE(pNote, nullptr);
    DisableScoreMidiSync();
    pNote->SetPitch(30);
    EXPECT_EQ(ConvertNoteToMidi(FirstHead(pEvent), pMeasure->GetMidiMeasure(), pNote), pNote);
    EXPECT_EQ(ConvertNoteToMidi(FirstHead(pEvent), pMeasure->GetMidiMeasure(), nullptr), nullptr);
    EXPECT_EQ(pNote->GetKey(), 30);
    EnableScoreMidiSync();
    EXPECT_EQ(ConvertNoteToMidi(FirstHead(pEvent), pMeasure->GetMidiMeasure(), pNote), pNote);
    EXPECT_EQ(pNote->GetKey(), 64);
    EXPECT_EQ(ConvertNoteToMidi(nullptr, pMeasure->GetMidiMeasure(), pNote), nullptr);
}

// Every event but note-offs by id: its place (part, bar, track) and values.
std::map<int, std::string> EventsById(const CMidi& midi)
{
    std::map<int, std::string> events;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                    const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                    if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff)
                        continue;
                    std::string line = "track #" + std::to_string(pTrack->GetObjectId()) + " measure #"
                                       + std::to_string(pMeasure->GetObjectId()) + " " + Offsets(*pEvent)
                                       + DumpEventValues(*pEvent);
                    if (const auto* pTempo = EventCast<CMidiTempo>(pEvent))
                        line += " us" + std::to_string(pTempo->GetMicrosecondsPerQuarter());
                    events[pEvent->GetObjectId()] = line;
                }
            }
        }
    }
    return events;
}

// The ids whose lines differ, are new or are gone.
std::vector<int> ChangedEvents(const std::map<int, std::string>& before, const std::map<int, std::string>& after)
{
    std::vector<int> changed;
    for (const auto& [nId, line] : after) {
        const auto it = before.find(nId);
        if (it == before.end() || it->second != line)
            changed.push_back(nId);
    }
    for (const auto& [nId, line] : before) {
        if (after.find(nId) == after.end())
            changed.push_back(nId);
    }
    return changed;
}

// Two staves of two bars with notes, a tempo mark and a pitch bend.
class PiecewiseConversionTest : public testing::Test {
protected:
    PiecewiseConversionTest() : manager(doc.AddPart(2, 2))
    {
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 2; ++k) {
                CMeasure* pMeasure = manager.GetSystem(k)->GetMeasure(s);
                Chord(pMeasure, 1000, 10 + 4 * s + 2 * k, HALF, {s, 2});
                Chord(pMeasure, 16000, 11 + 4 * s + 2 * k, HALF, {4});
            }
        }
        first = manager.GetSystem(0)->GetMeasure(0);
        mark = CTempoMarkChunk::Insert(nullptr, first, 16000, 501);
        bend = CPitchBendChunk::Create(nullptr, first, 502, 21504, 0, 100);
        Retime(manager);
        doc.Build();
        before = EventsById(doc.midi);
    }

    ConversionDocument doc;
    CSystemManager& manager;
    CMeasure* first = nullptr;
    CTempoMarkChunk* mark = nullptr;
    CPitchBendChunk* bend = nullptr;
    std::map<int, std::string> before;
};

TEST_F(PiecewiseConversionTest, APitchChangeReachesOnlyItsNote)
{
    auto* pHead = static_cast<CNoteChunk*>(FirstHead(TagCast<CVerticalEventChunk>(first->FindChunkById(10))));
    const int nId = pHead->GetMidiNote()->GetObjectId();
    pHead->SetPitch(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 1), 0);
    EXPECT_EQ(pHead->GetMidiNote()->GetKey(), 65);
    EXPECT_EQ(ChangedEvents(before, EventsById(doc.midi)), std::vector<int>{nId});
}

TEST_F(PiecewiseConversionTest, ATempoMarkEditReachesOnlyItsTempo)
{
    auto* pTempo = static_cast<CMidiTempo*>(mark->GetSyncPartner());
    ASSERT_NE(pTempo, nullptr);
    mark->SetValues(QUARTER, 0, 150, 1);
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 400000);
    EXPECT_EQ(ChangedEvents(before, EventsById(doc.midi)), std::vector<int>{pTempo->GetObjectId()});
}

TEST_F(PiecewiseConversionTest, AMidiChunkValueReachesOnlyItsEvent)
{
    auto* pEvent = EventCast<CMidiPitchBend>(bend->GetMidiEvent());
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetPlayedOffset(), 60);
    bend->SetValue(nullptr, -300);
    EXPECT_EQ(pEvent->GetBend(), -300);
    EXPECT_EQ(ChangedEvents(before, EventsById(doc.midi)), std::vector<int>{pEvent->GetObjectId()});
    // The queued measure renders with the flush and stays as it is.
    first->GetMidiMeasure()->FlushPendingUpdates(TRUE);
    EXPECT_EQ(ChangedEvents(before, EventsById(doc.midi)), std::vector<int>{pEvent->GetObjectId()});
}

// A tie made after the build links the two notes that touch; removed, it
// leaves them apart.
TEST_F(PiecewiseConversionTest, ATieLinksAndUnlinksItsNotes)
{
    CNoteBaseChunk* pFirst = FirstHead(TagCast<CVerticalEventChunk>(first->FindChunkById(11)));
    const CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(0);
    CNoteBaseChunk* pNext = FirstHead(TagCast<CVerticalEventChunk>(pSecond->FindChunkById(12)));
    ASSERT_EQ(pFirst->GetMidiNote()->GetKey(), 71);
    pNext->SetMidiKey(71, nullptr);
    CTieChunkData* pTie = pFirst->TieTo(nullptr, pNext, FALSE, FALSE);
    ASSERT_NE(pTie, nullptr);
    EXPECT_EQ(pFirst->GetMidiNote()->GetNextPiece(), pNext->GetMidiNote());
    pTie->DetachNote(static_cast<CNoteChunk*>(pNext));
    EXPECT_EQ(pFirst->GetMidiNote()->GetNextPiece(), nullptr);
    EXPECT_EQ(pNext->GetMidiNote()->GetPrevPiece(), nullptr);
}

// A time signature set on a system gives its bar the meter; a key
// signature set on a measure gives the bar the key for its track.
TEST_F(PiecewiseConversionTest, MeterAndKeyChangesReachTheBars)
{
    CMidiPart* pPart = doc.midi.GetPart(0);
    manager.GetSystem(1)->SetTimeSignature(nullptr, 3, 4);
    EXPECT_EQ(pPart->GetBarByIndex(1)->GetMeter(), (CMidiMeter{3, 4, 120, 8}));
    EXPECT_EQ(pPart->GetBarByIndex(0)->GetMeter(), (CMidiMeter{4, 4, 120, 8}));
    manager.GetSystem(1)->GetMeasure(0)->SetKeySignature(nullptr, 2, CKeySignatureChunk::KIND_FLATS, FALSE);
    const CMidiMetaKeySignature* pKey = pPart->GetBarByIndex(1)->GetKeySignature(1);
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetKeyAndMode().nKey, -2);
}

// A staff inserted between the two gets its track at index 2 with a
// measure in each bar; a system inserted gets its bar with a measure of
// every track. The events there were stay as they were.
TEST_F(PiecewiseConversionTest, InsertedStavesAndSystemsGetPartnersAndLeaveTheRest)
{
    CStaff* pStaff = manager.InsertStaff(nullptr, CStaff::kindNormal, 1);
    ASSERT_NE(pStaff, nullptr);
    CMidiPart* pPart = doc.midi.GetPart(0);
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 4);
    EXPECT_EQ(pPart->GetTrack(2)->GetStaff(), pStaff);
    EXPECT_EQ(pPart->GetTrack(3)->GetStaff(), manager.GetStaff(2));
    for (int k = 0; k < 2; ++k) {
        const CMidiMeasure* pMeasure = pPart->GetBarByIndex(k)->GetMeasureOfTrack(pPart->GetTrack(2));
        ASSERT_NE(pMeasure, nullptr);
        EXPECT_EQ(pMeasure->GetScoreMeasure(), pStaff->GetMeasure(k));
    }
    const std::vector<int> afterStaff = ChangedEvents(before, EventsById(doc.midi));
    for (int nId : afterStaff)
        EXPECT_EQ(before.count(nId), 0U) << "changed: " << before[nId];

    const std::map<int, std::string> beforeSystem = EventsById(doc.midi);
    CSystem* pSystem = manager.InsertSystem(nullptr, 1, FALSE);
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pPart->GetBarCount(), 3);
    const CMidiSystem* pBar = pPart->GetBarByIndex(1);
    EXPECT_EQ(pBar->GetScoreSystem(), pSystem);
    for (int t = 0; t < 4; ++t)
        EXPECT_NE(pBar->GetMeasureOfTrack(pPart->GetTrack(t)), nullptr) << t;
    for (int nId : ChangedEvents(beforeSystem, EventsById(doc.midi)))
        EXPECT_EQ(beforeSystem.count(nId), 0U) << "changed: " << beforeSystem.at(nId);
}

class ScoreToMidiFiles : public testing::Test {
protected:
    ScoreToMidiFiles()
    {
        QFile file(TestDataPath("zuz/score_v586.zuz"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        CZuzReader reader = scoretest::DocumentReader(ZuzBytes(data.begin(), data.end()));
        EXPECT_TRUE(doc.score.LoadZuz(&doc, reader));
        doc.Build();
    }

    ConversionDocument doc;
};

// Opening the fixture: its heads' keys in bar order and the first verse.
TEST_F(ScoreToMidiFiles, TheFixtureScorePlaysItsHeadsAndLyrics)
{
    std::vector<int> keys;
    std::vector<int> played;
    std::vector<std::string> lyrics;
    const CMidiPart* pPart = doc.midi.GetPart(0);
    for (const CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
        for (int t = 1; t < pBar->GetMeasureCount(); ++t) {
            const CMidiMeasure* pMeasure = pBar->GetMeasure(t);
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                const auto* pNote = EventCast<CMidiNote>(pEvent);
                if (pNote != nullptr && pNote->GetNoteGroup() == nullptr)
                    played.push_back(pNote->GetKey());
                if (const auto* pLyric = EventCast<CMidiLyricText>(pEvent))
                    lyrics.push_back(std::string(pLyric->GetString()));
            }
        }
    }
    // Bar by bar, the staves in order.
    QFile json(TestDataPath("zuz/score_v586.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    for (const QJsonValue& system :
         QJsonDocument::fromJson(json.readAll()).object()["parts"].toArray()[0].toObject()["systems"].toArray())
        for (const QJsonValue& measure : system.toObject()["measures"].toArray())
            for (const QJsonValue& chunk : measure.toObject()["chunks"].toArray())
                for (const QJsonValue& voice : chunk.toObject()["voices"].toArray())
                    for (const QJsonValue& head : voice.toObject()["heads"].toArray())
                        keys.push_back(head.toObject()["midi_key"].toInt());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(played, keys);
    EXPECT_EQ(lyrics, (std::vector<std::string>{"Fr\xC3\xBC", "ling "}));
}

// A file saved from it reads back in an outside reader (mido) with each
// staff's notes on its own track chunk, in order; the tracks without
// notes read empty.
TEST_F(ScoreToMidiFiles, ASavedFileReadsBackInAnOutsideReader)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath("fixture.mid");
    CMidiFileWriter writer(doc.midi);
    ASSERT_TRUE(writer.Save(CMidiTrackEvent::timePlayed, CString(strPath.toUtf8().constData())));
    // One line per track chunk: the keys of its sounding note-ons.
    const char* pszScript = "import mido, sys\n"
                            "for track in mido.MidiFile(sys.argv[1]).tracks:\n"
                            "    notes = [m.note for m in track if m.type == 'note_on' and m.velocity > 0]\n"
                            "    print(' '.join(str(n) for n in notes))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", pszScript, strPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::string> read;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            read.push_back(line.trimmed().toStdString());
    }
    // The heads' keys (the model's, which the test above holds to the
    // fixture), each played transposed as its instrument says.
    std::vector<std::string> expected;
    const CMidiPart* pPart = doc.midi.GetPart(0);
    for (int t = 1; t < pPart->GetTrackCount(FALSE); ++t) {
        std::string line;
        const CMidiTrack* pTrack = pPart->GetTrack(t);
        for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
            const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
                if (pNote == nullptr || pNote->GetStatus() != CMidiTrackEvent::statusNoteOn)
                    continue;
                const int nTranspose = pNote->GetInstrument() != nullptr ? pNote->GetInstrument()->GetTranspose() : 0;
                line += (line.empty() ? "" : " ") + std::to_string(pNote->GetKey() + nTranspose);
            }
        }
        if (!line.empty())
            expected.push_back(line);
    }
    EXPECT_EQ(read, expected);
}

// A pattern placed on the fixture plays on the drum channel in every bar
// it covers, and a saved file holds those notes.
TEST_F(ScoreToMidiFiles, APlacedDrumPatternIsSavedAsDrumNotes)
{
    CAutoDrumTrack track;
    track.AddPattern("Straight 8ths", 0);
    ASSERT_TRUE(track.GetEntry(0).HasHits());
    doc.score.ApplyDrumTrack(&track, doc.score.GetPart(0));
    const CMidiPart* pPart = doc.midi.GetPart(0);
    const CMidiTrack* pDrums = pPart->GetDrumTrackIfAny();
    ASSERT_NE(pDrums, nullptr);
    // Every hit that starts inside its bar plays in each of the bar's
    // measures, whatever the bar's meter.
    const CDrumData& pattern = track.GetEntry(0);
    int nNotes = 0;
    int nExpected = 0;
    for (int m = 0; m < pDrums->GetMeasureCount(); ++m) {
        const CMidiMeasure* pMeasure = pDrums->GetMeasureByIndex(m);
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
            if (pNote != nullptr && pNote->GetStatus() == CMidiTrackEvent::statusNoteOn)
                ++nNotes;
        }
        const CMidiSystem* pBar = pMeasure->GetBar();
        for (const DrumHit& hit : pattern.GetHits())
            nExpected += hit.GetTickPosition(pBar->GetBarLength(), pBar->GetNumerator()) < pBar->GetBarLength()
                             ? pBar->GetRepeatCount()
                             : 0;
    }
    EXPECT_GT(nNotes, 0);
    EXPECT_EQ(nNotes, nExpected);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath("drums.mid");
    CMidiFileWriter writer(doc.midi);
    ASSERT_TRUE(writer.Save(CMidiTrackEvent::timePlayed, CString(strPath.toUtf8().constData())));
    const char* pszScript = "import mido, sys\n"
                            "notes = [m.note for t in mido.MidiFile(sys.argv[1]).tracks for m in t\n"
                            "         if m.type == 'note_on' and m.velocity > 0 and m.channel == 9]\n"
                            "print(len(notes), len(set(notes)))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", pszScript, strPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), std::to_string(nNotes) + " 3");

    // Taken away again, the drum track goes.
    doc.score.ApplyDrumTrack(nullptr, nullptr);
    EXPECT_EQ(pPart->GetDrumTrackIfAny(), nullptr);
}

// The bar a walk from the first bar stops at: the last whose start (plus
// one when the end is inclusive) is at or before the tick.
const CMidiSystem* WalkToBar(const CMidiPart& part, int nTick, BOOL bEndInclusive)
{
    const CMidiSystem* pFound = part.GetFirstSystem();
    for (const CMidiSystem* pBar = pFound; pBar != nullptr; pBar = pBar->GetNext()) {
        if (static_cast<long long>(pBar->GetStartTick()) + (bEndInclusive ? 1 : 0) > nTick)
            break;
        pFound = pBar;
    }
    return pFound;
}

// The latest event of the kind before the tick, found by walking the
// measures back one by one from the tick's.
const CMidiTrackEvent* WalkToEventBefore(const CMidiTrack& track, int nTick, int nStatus, int nNumber)
{
    const CMidiMeasure* pMeasure = track.GetMeasureAt(nTick, FALSE);
    if (pMeasure == nullptr)
        pMeasure = track.GetMeasureAt(nTick, TRUE);
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetPrev()) {
        if (const CMidiTrackEvent* pFound =
                pMeasure->FindLastOfKindBefore(nTick - pMeasure->GetStartTick(), nStatus, nNumber))
            return pFound;
    }
    return nullptr;
}

// Every bar starts where the one before it ends, and each look-up answers
// what a walk through the bars, measures and events answers.
void ExpectLookUpsAnswerAsWalks(CMidi& midi, const std::string& strLabel)
{
    const int kinds[] = {CMidiMetaEvent::META_TEMPO, CMidiMetaEvent::META_TIME_SIGNATURE,
                         CMidiMetaEvent::META_KEY_SIGNATURE, CMidiMetaEvent::META_TRACK_NAME};
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        CMidiPart* pPart = midi.GetPart(p);
        for (int i = 0; i < pPart->GetBarCount(); ++i) {
            const CMidiSystem* pBar = pPart->GetBarByIndex(i);
            const CMidiSystem* pPrev = pPart->GetBarByIndex(i - 1);
            ASSERT_EQ(pBar->GetBarIndex(), i) << strLabel;
            EXPECT_EQ(pBar->GetStartTick(), pPrev != nullptr ? pPrev->GetStartTick() + pPrev->GetLength() : 0)
                << strLabel << " bar " << i;
            for (int nDelta : {-1, 0, 1}) {
                for (BOOL bEndInclusive : {FALSE, TRUE}) {
                    const int nTick = pBar->GetStartTick() + nDelta;
                    EXPECT_EQ(pPart->FindBarContaining(nTick, bEndInclusive), WalkToBar(*pPart, nTick, bEndInclusive))
                        << strLabel << " tick " << nTick;
                }
            }
        }
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                EXPECT_EQ(pTrack->IndexOfMeasure(pMeasure), m) << strLabel;
                if (const CMidiSystem* pBar = pMeasure->GetBar()) {
                    int nBefore = 0;
                    for (int k = 0; k < pTrack->GetMeasureCount(); ++k) {
                        const CMidiSystem* pOther = pTrack->GetMeasureByIndex(k)->GetBar();
                        nBefore += pOther != nullptr && pOther->GetBarIndex() < pBar->GetBarIndex() ? 1 : 0;
                    }
                    EXPECT_EQ(pTrack->CountMeasuresBefore(pBar), nBefore) << strLabel;
                }
                // Events added one by one stand where a sort puts them.
                std::vector<const CMidiTrackEvent*> added;
                for (int e = 0; e < pMeasure->GetEventCount(); ++e)
                    added.push_back(pMeasure->GetEvent(e));
                pMeasure->SortEvents();
                for (int e = 0; e < pMeasure->GetEventCount(); ++e)
                    EXPECT_EQ(pMeasure->GetEvent(e), added[static_cast<size_t>(e)])
                        << strLabel << " track " << t << " measure " << m << " event " << e;
                for (int nKind : kinds) {
                    for (int nTick : {pMeasure->GetStartTick(), pMeasure->GetStartTick() + 1,
                                      pMeasure->GetStartTick() + 200}) {
                        EXPECT_EQ(pTrack->FindEventBefore(nTick, CMidiTrackEvent::statusMeta, nKind),
                                  WalkToEventBefore(*pTrack, nTick, CMidiTrackEvent::statusMeta, nKind))
                            << strLabel << " track " << t << " tick " << nTick << " meta " << nKind;
                    }
                }
            }
        }
    }
}

// The MIDI model of every score fixture, built as played and as written.
TEST(ScoreToMidiLookUps, FixtureModelsAnswerAsWalks)
{
    const QDir folder(TestDataPath("zuz"));
    int nBuilt = 0;
    for (const QString& strName : folder.entryList({"*.zuz"}, QDir::Files)) {
        QFile file(folder.filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        ConversionDocument doc;
        CZuzReader reader = scoretest::DocumentReader(ZuzBytes(data.begin(), data.end()));
        if (!doc.score.LoadZuz(&doc, reader))
            continue;
        for (int nAsWritten : {0, 1}) {
            doc.SetPlayAsWritten(nAsWritten);
            doc.midi.SyncWithScore(nullptr);
            doc.score.AttachMidi(nullptr, TRUE);
            doc.Build();
            ExpectLookUpsAnswerAsWalks(doc.midi, strName.toStdString() + (nAsWritten != 0 ? " as written" : ""));
        }
        ++nBuilt;
    }
    EXPECT_GT(nBuilt, 0);
}

// Whatever link went, the rebuild links every object again, and the MIDI
// model plays what it played before: a lost bar, track or MIDI part is
// made again from the score, a partner that only lost its link takes it
// back.
TEST_F(ScoreToMidiFiles, RebuildingTheMidiLinksRestoresEveryPartnerAndTheEvents)
{
    const std::string strBefore = DumpEvents(doc.midi);
    ASSERT_FALSE(strBefore.empty());
    ASSERT_EQ(MidiLinkFaults(doc.score), "");
    struct Case {
        const char* pszName;
        std::function<void(CScore&, CMidi&)> breakLinks;
    };
    const Case cases[] = {
        {"a system unlinked",
         [](CScore& score, CMidi&) { score.GetPart(0)->GetSystemManager()->GetSystem(1)->UnlinkSync(); }},
        {"a bar removed",
         [](CScore& score, CMidi&) {
             CMidiSystem* pBar = score.GetPart(0)->GetSystemManager()->GetSystem(1)->GetMidiSystem();
             pBar->GetPart()->RemoveBar(pBar, TRUE);
         }},
        {"a staff unlinked",
         [](CScore& score, CMidi&) { score.GetPart(0)->GetSystemManager()->GetStaff(0)->UnlinkSync(); }},
        {"a measure unlinked",
         [](CScore& score, CMidi&) { score.GetPart(0)->GetSystemManager()->GetStaff(1)->GetMeasure(1)->UnlinkSync(); }},
        {"the part unlinked", [](CScore& score, CMidi&) { score.GetPart(0)->UnlinkSync(); }},
        {"the MIDI part removed",
         [](CScore& score, CMidi& midi) {
             midi.RemovePart(static_cast<CMidiPart*>(score.GetPart(0)->GetSyncPartner()), TRUE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ConversionDocument broken;
        QFile file(TestDataPath("zuz/score_v586.zuz"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        CZuzReader reader = scoretest::DocumentReader(ZuzBytes(data.begin(), data.end()));
        ASSERT_TRUE(broken.score.LoadZuz(&broken, reader));
        broken.Build();
        ASSERT_GE(broken.score.GetPart(0)->GetSystemManager()->GetSystemCount(), 2);
        ASSERT_GE(broken.score.GetPart(0)->GetSystemManager()->GetStaffCount(), 2);
        c.breakLinks(broken.score, broken.midi);
        EXPECT_NE(MidiLinkFaults(broken.score), "");

        broken.score.RebuildMidiLinks();
        EXPECT_EQ(MidiLinkFaults(broken.score), "");
        EXPECT_EQ(broken.midi.GetPartCount(), 1);
        EXPECT_EQ(DumpEvents(broken.midi), strBefore);
    }
}

} // namespace
} // namespace tv::midi_test
