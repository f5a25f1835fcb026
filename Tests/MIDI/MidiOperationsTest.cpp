/*
 * Checks that changes to a MIDI model can be undone and redone without leaving a trace. A test
 * places events in the first measure, sends an atom through the document's manager or calls a
 * model method that takes the manager, then steps the history back and forth. The main evidence is
 * the text of DumpModel, taken before and after and compared as a whole, with single getters for
 * what a test is about. Atoms that must be refused are held to the same text and to an unchanged
 * undo count. The last test needs no document and checks which class the event factory makes for a
 * status and type.
 */
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Undo/MidiOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace tv {
namespace {

using midi_test::DumpModel;
using midi_test::RecordingDocument;

// Passed to BeginOperation wherever a test opens a step; nothing here reads it back.
constexpr UINT STEP = 44152;

// A MIDI-only part of four 4/4 bars at division 120 with a second track
// whose first measure holds an event of every kind, and two instruments,
// the second one unused.
class MidiOperationsTest : public ::testing::Test {
protected:
    // Instrument values are set directly, before any step is recorded. The first instrument is
    // given a channel but no program, which a later test relies on; the second gets program 40,
    // port 2 and channel 5 so that its return after a deletion can be checked value by value.
    void SetUp() override
    {
        m_pTrack = midi_test::AddPartWithTrack(doc, 4);
        m_pPart = m_pTrack->GetPart();
        CMidiInstrumentSet& instruments = doc.midi.GetInstrumentSet();
        m_pInstrument = instruments.AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        m_pInstrument->SetChannel(3);
        m_pInstrument->SetChannelFixed(TRUE);
        m_pSpare = instruments.AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        m_pSpare->SetChannel(5);
        m_pSpare->SetProgram(40);
        m_pSpare->SetPort(2);
        m_pSpare->SetChannelFixed(TRUE);
    }

    CMidiMeasure* Measure(int nBar) const { return m_pTrack->GetMeasureByIndex(nBar); }

    // An empty event of the status and type, made by the factory, at an
    // offset of the first measure (by default one of its own, since an
    // event brought back comes after the others at its offset), channel
    // events on the first instrument.
    template <class T>
    T* Add(int nStatus, int nType = 0, int nOffset = -1)
    {
        // The counter moves only when no offset is given: calls without one get 0, 5, 10 and so
        // on, and an explicit 100 in between uses up no place.
        if (nOffset < 0) {
            nOffset = m_nNextOffset;
            m_nNextOffset += 5;
        }
        // Null stands where recorded changes pass the document's manager, so the event belongs to
        // the starting state and not to a step that a test undoes.
        CMidiTrackEvent* pEvent = Measure(0)->CreateEvent(nullptr, doc.midi.NextObjectId(), nOffset, nStatus, nType);
        if (auto* pChannelEvent = EventCast<CMidiEvent>(pEvent))
            pChannelEvent->SetInstrument(m_pInstrument);
        T* pTyped = EventCast<T>(pEvent);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void. A wrong class therefore still returns null, and tests check
        // the pointer before relying on it.
        EXPECT_NE(pTyped, nullptr) << nStatus << " " << nType;
        return pTyped;
    }

    // Records the atom in a step of its own: true when it applied.
    bool Record(std::unique_ptr<CAtomOperation> pOperation)
    {
        // The atom needs an open step around it. If it refuses, closing the step must leave
        // nothing in the history, which AtomsThatCannotApplyChangeNothing checks through the undo
        // count. The manager takes the atom over, so a caller has to build a new one for another
        // attempt.
        doc.manager.BeginOperation(STEP);
        const BOOL bApplied = doc.manager.RecordOperation(std::move(pOperation));
        doc.manager.EndOperation();
        return bApplied != FALSE;
    }

    RecordingDocument doc;
    // These pointers do not own what they point to; the model does. Once an object has been
    // deleted and brought back, look it up again by id, as the tests of deletion do, and don't
    // count on the old pointer.
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiInstrument* m_pInstrument = nullptr;
    CMidiInstrument* m_pSpare = nullptr;
    int m_nNextOffset = 0;
};

// Runs the atoms one by one through apply, undo, redo and undo again on one shared model. A new
// atom needs only a row in the table, provided its value differs from what the model holds at that
// point.
TEST_F(MidiOperationsTest, EveryAtomIsUndoneAndRedoneExactly)
{
    auto* pNote = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn);
    auto* pKeyPressure = Add<CMidiKeyPressure>(CMidiTrackEvent::statusKeyPressure);
    auto* pControl = Add<CMidiControlEvent>(CMidiTrackEvent::statusControl, 0, 100);
    auto* pProgram = Add<CMidiProgramChange>(CMidiTrackEvent::statusProgram);
    auto* pPressure = Add<CMidiChannelPressure>(CMidiTrackEvent::statusChannelPressure);
    auto* pBend = Add<CMidiPitchBend>(CMidiTrackEvent::statusPitchBend);
    auto* pSysEx = Add<CMidiSysExEvent>(CMidiTrackEvent::statusSysEx);
    auto* pSysCommon = Add<CMidiSysCommon>(CMidiTrackEvent::statusSysCommon, 0xF2);
    auto* pNumber = Add<CMidiMetaNumber>(CMidiTrackEvent::statusMeta, 0x00);
    auto* pText = Add<CMidiMetaText>(CMidiTrackEvent::statusMeta, 0x06);
    auto* pName = Add<CMidiInstrumentNameText>(CMidiTrackEvent::statusMeta, 0x04);
    auto* pTempo = Add<CMidiTempo>(CMidiTrackEvent::statusMeta, 0x51);
    auto* pSmpte = Add<CMidiMetaSMPTE>(CMidiTrackEvent::statusMeta, 0x54);
    auto* pKey = Add<CMidiMetaKeySignature>(CMidiTrackEvent::statusMeta, 0x59);
    auto* pData = Add<CMidiMetaData>(CMidiTrackEvent::statusMeta, 0x7F);
    // Add reports a wrong class without stopping the test, so the pointers are checked together
    // here before the first one is used.
    ASSERT_TRUE(pNote && pKeyPressure && pControl && pProgram && pPressure && pBend && pSysEx && pSysCommon && pNumber
                && pText && pName && pTempo && pSmpte && pKey && pData);
    // The note gets a length of 60 first, so the later changes to 700 and to 100 are real changes.
    // It sits at offset 0, so 700 ticks also carry it over the bar line at 480, with 220 ticks in
    // the second bar.
    pNote->SetDurations(60, 60);
    pSysCommon->SetData({0xF2, 0x01, 0x02});
    // The second bar holds no events, so the meter change and the event insert below work on an
    // empty measure.
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    CMidiMeasure* pSecond = Measure(1);

    // Holds a function and not a finished atom, because recording consumes the atom and because
    // ids and measures must be fetched when the case runs, after the earlier cases have come and
    // gone.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CAtomOperation>()> make;
    };
    // Order matters at two places: the text event and the spare instrument are deleted only after
    // the last case that uses their pointers. The time change to 500 crosses into the second bar,
    // at offset 20, while the note moved to 300 with length 100 ends at 400 and stays in the
    // first.
    const std::vector<Case> cases = {
        {"division", [&] { return std::make_unique<COpMidiDivisionChg>(&doc.midi, 480); }},
        {"bar meter", [&] { return std::make_unique<COpMidiTimeSignatureChg>(pBar, CMidiMeter{3, 8, 120, 8}); }},
        {"channel pressure", [&] { return std::make_unique<COpMidiChannelPressureChg>(pPressure, 50); }},
        {"key pressure",
         [&] { return std::make_unique<COpMidiKeyPressureChg>(pKeyPressure, CMidiKeyPressureValue{40, 61}); }},
        {"control", [&] { return std::make_unique<COpMidiControlChg>(pControl, CMidiControlValue{10, 20}); }},
        {"pitch bend", [&] { return std::make_unique<COpMidiPitchBendChg>(pBend, 1000); }},
        {"tempo", [&] { return std::make_unique<COpMidiTempoChg>(pTempo, 400000); }},
        {"program", [&] { return std::make_unique<COpMidiPChChg>(pProgram, CMidiProgramValue{5, FALSE}); }},
        {"note", [&] { return std::make_unique<COpMidiNoteChg>(pNote, std::pair{62, 90}); }},
        {"note duration", [&] { return std::make_unique<COpMidiEventDurationChg>(pNote, 700); }},
        {"event time", [&] { return std::make_unique<COpMidiEventTimeChg>(pControl, 500, FALSE); }},
        {"note time and duration", [&] { return std::make_unique<COpMidiEventTimeDurationChg>(pNote, 300, 100); }},
        {"event channel", [&] { return std::make_unique<COpMidiEventChanChg>(pBend, 5); }},
        {"event instrument", [&] { return std::make_unique<COpMidiEventInstrChg>(pPressure, m_pSpare->GetId()); }},
        {"named instrument", [&] { return std::make_unique<COpMidiTextInstrChg>(pName, m_pSpare->GetId()); }},
        {"key signature", [&] { return std::make_unique<COpMidiKeySignatureChg>(pKey, TMidiKey{-4, 1}); }},
        {"meta number", [&] { return std::make_unique<COpMidiMetaNumberChg>(pNumber, DWORD{77}); }},
        {"SMPTE offset", [&] { return std::make_unique<COpMidiSMPTEChg>(pSmpte, TSmpteOffset{0x01020304, 9}); }},
        {"text", [&] { return std::make_unique<COpMidiTextChg>(pText, CString("Fine")); }},
        {"meta data", [&] { return std::make_unique<COpMidiMetaDataChg>(pData, std::vector<BYTE>{1, 2, 3}); }},
        {"system exclusive", [&] { return std::make_unique<COpMidiSysExChg>(pSysEx, std::vector<BYTE>{0x7E, 0xF7}); }},
        {"system common",
         [&] { return std::make_unique<COpMidiSysExChg>(pSysCommon, std::vector<BYTE>{0xF3, 0x05}); }},
        {"event insert",
         [&] { return std::make_unique<COpMidiEventIns>(pSecond, doc.midi.NextObjectId(), 30, 0xFF, 0x58); }},
        {"event delete", [&] { return std::make_unique<COpMidiEventDel>(pText); }},
        {"measure delete", [&] { return std::make_unique<COpMidiMeasureDel>(Measure(2)); }},
        {"bar insert", [&] { return std::make_unique<COpMidiSystemIns>(m_pPart, doc.midi.NextObjectId(), 2); }},
        {"track insert",
         [&] { return std::make_unique<COpMidiTrackIns>(m_pPart, doc.midi.NextObjectId(), 1, CString("Viola")); }},
        {"instrument program", [&] { return std::make_unique<COpMidiInstrumentChg>(m_pSpare, 12); }},
        {"instrument insert",
         [&] {
             // The id must be a new one, since an insert under an id already in the set is
             // refused, as the next but one test shows.
             return std::make_unique<COpMidiInstrumentIns>(
                 TMidiInstrumentFields{doc.midi.NextObjectId(), 19, 1, 9, TRUE, FALSE});
         }},
        {"instrument delete", [&] { return std::make_unique<COpMidiInstrumentDel>(m_pSpare, &doc.midi.GetInstrumentSet()); }},
    };
    // The deletes of bars and tracks are the inserts' inverses: their
    // undo applies them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string strBefore = DumpModel(doc.midi);
        // A fatal check, as are those on undo and redo: the cases share one model, so going on
        // after a failed step would blame the following cases for it.
        ASSERT_TRUE(Record(c.make()));
        const std::string strAfter = DumpModel(doc.midi);
        // Without this, an atom that reports success but does nothing would pass, as its undo
        // would have nothing to restore.
        EXPECT_NE(strAfter, strBefore);
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
        ASSERT_EQ(doc.history.Redo(), 1);
        EXPECT_EQ(DumpModel(doc.midi), strAfter);
        // Each case starts from the model before it, redone or not.
        ASSERT_EQ(doc.history.Undo(), 1);
    }

    // A measure inserted where the track has none, after its deletion.
    const std::string strFull = DumpModel(doc.midi);
    // The insert of a measure needs a bar in which the track has no measure, and the set-up offers
    // none, so one is deleted first.
    ASSERT_TRUE(Record(std::make_unique<COpMidiMeasureDel>(Measure(2))));
    const std::string strWithout = DumpModel(doc.midi);
    // The new measure has an id of its own, so its text is compared with the state lacking a
    // measure, not with the full one. The two undos then run backwards: the first takes the
    // inserted measure away, the second brings the original back.
    ASSERT_TRUE(Record(std::make_unique<COpMidiMeasureIns>(m_pTrack, m_pPart->GetBarByIndex(2), doc.midi.NextObjectId())));
    EXPECT_NE(DumpModel(doc.midi), strWithout);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strWithout);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strFull);
}

// Shows that atoms hand over values which the model may limit, and that undo restores what was
// held before, not a limited or converted form of it.
TEST_F(MidiOperationsTest, ValuesAsTheSettersKeepThem)
{
    // Controllers 0 to 31 keep fourteen bits, the others seven.
    auto* pVolume = Add<CMidiControlEvent>(CMidiTrackEvent::statusControl);
    // Controller 7 lies within 0 to 31, so the full fourteen-bit value 0x3FFF (16383) survives.
    ASSERT_TRUE(Record(std::make_unique<COpMidiControlChg>(pVolume, CMidiControlValue{7, 0x3FFF})));
    EXPECT_EQ(pVolume->GetValue(), 0x3FFF);
    // Controller 64 keeps seven bits. Cutting 0x3FFF to its low seven bits and limiting it to the
    // maximum both give 0x7F, so this value does not tell which of the two is done.
    ASSERT_TRUE(Record(std::make_unique<COpMidiControlChg>(pVolume, CMidiControlValue{64, 0x3FFF})));
    EXPECT_EQ(pVolume->GetValue(), 0x7F);

    // Nine sharps are seven; undo gives the old key back.
    auto* pKey = Add<CMidiMetaKeySignature>(CMidiTrackEvent::statusMeta, 0x59);
    // Both fields are limited: 9 becomes 7 and mode 3 becomes 1. After the undo both are back at
    // 0.
    ASSERT_TRUE(Record(std::make_unique<COpMidiKeySignatureChg>(pKey, TMidiKey{9, 3})));
    EXPECT_EQ(pKey->GetKey(), 7);
    EXPECT_EQ(pKey->GetMode(), 1);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pKey->GetKeyAndMode(), (TMidiKey{0, 0}));

    // A system-common change and its undo keep the type with the data.
    auto* pCommon = Add<CMidiSysCommon>(CMidiTrackEvent::statusSysCommon, 0xF2);
    pCommon->SetData({0xF2, 0x10, 0x20});
    // The first byte is the number and the rest is the data: {0xF3, 0x05} ends up as number 0xF3
    // with data {0x05}. Undo has to restore both, or the old bytes 0x10 and 0x20 would stand under
    // the wrong number.
    ASSERT_TRUE(Record(std::make_unique<COpMidiSysExChg>(pCommon, std::vector<BYTE>{0xF3, 0x05})));
    EXPECT_EQ(pCommon->GetNumber(), 0xF3);
    EXPECT_EQ(pCommon->GetData(), (std::vector<BYTE>{0x05}));
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pCommon->GetNumber(), 0xF2);
    EXPECT_EQ(pCommon->GetData(), (std::vector<BYTE>{0x10, 0x20}));

    // An instrument that defers its program to the staff does so again
    // after an undo.
    ASSERT_FALSE(m_pInstrument->HasOwnProgram());
    ASSERT_TRUE(Record(std::make_unique<COpMidiInstrumentChg>(m_pInstrument, 33)));
    EXPECT_EQ(m_pInstrument->GetProgram(), 33);
    ASSERT_EQ(doc.history.Undo(), 1);
    // Asks whether there is a program of its own and not which one, since an undo that merely
    // wrote back some number would leave the instrument no longer deferring.
    EXPECT_FALSE(m_pInstrument->HasOwnProgram());
}

// A refused atom must report false, leave the model's text as it was and add no step. The checks
// run after each refusal, so a partial change shows up under the case that made it.
TEST_F(MidiOperationsTest, AtomsThatCannotApplyChangeNothing)
{
    auto* pControl = Add<CMidiControlEvent>(CMidiTrackEvent::statusControl, 0, 100);
    auto* pName = Add<CMidiInstrumentNameText>(CMidiTrackEvent::statusMeta, 0x04);
    ASSERT_TRUE(pControl && pName);
    const std::string strBefore = DumpModel(doc.midi);
    const size_t nSteps = doc.history.GetUndoCount();

    // Each row breaks one precondition. Status 0x70 is one for which the factory makes no event;
    // tick 100000 lies far past the end of four bars of 480 ticks, at 1920; id 4242 belongs to no
    // instrument. The time atom refuses such a move, whereas the model's SetTime, in a later test,
    // adds the bars it needs.
    const std::pair<const char*, std::function<std::unique_ptr<CAtomOperation>()>> cases[] = {
        {"insert of an unknown status", [&] { return std::make_unique<COpMidiEventIns>(Measure(0), 999, 0, 0x70, 0); }},
        {"move beyond the last bar", [&] { return std::make_unique<COpMidiEventTimeChg>(pControl, 100000, FALSE); }},
        {"event instrument not in the set",
         [&] { return std::make_unique<COpMidiEventInstrChg>(pControl, 4242); }},
        {"named instrument not in the set", [&] { return std::make_unique<COpMidiTextInstrChg>(pName, 4242); }},
        {"instrument with an id taken",
         [&] {
             // The spare instrument already has this id, and instruments are found by id, so a
             // second one under it would make lookups ambiguous.
             return std::make_unique<COpMidiInstrumentIns>(TMidiInstrumentFields{m_pSpare->GetId(), 1, 0, 0, FALSE, FALSE});
         }},
        // Events still play on it.
        {"instrument in use", [&] { return std::make_unique<COpMidiInstrumentDel>(m_pInstrument, &doc.midi.GetInstrumentSet()); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Record(make()));
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
        // An empty step left behind would make the user's next undo appear to do nothing.
        EXPECT_EQ(doc.history.GetUndoCount(), nSteps);
    }

    // Nor is an instrument that an instrument-name event names deleted.
    ASSERT_TRUE(Record(std::make_unique<COpMidiTextInstrChg>(pName, m_pSpare->GetId())));
    // No channel event plays on the spare instrument, so the name event just pointed at it is what
    // blocks the deletion.
    EXPECT_FALSE(Record(std::make_unique<COpMidiInstrumentDel>(m_pSpare, &doc.midi.GetInstrumentSet())));
    EXPECT_EQ(doc.midi.GetInstrumentSet().FindById(m_pSpare->GetId()), m_pSpare);

    // Without a root the division stays.
    auto pDivision = std::make_unique<COpMidiDivisionChg>(&doc.midi, 960);
    // Apply is called directly, with no step open, so the answer checked is the atom's own: false,
    // and not the 960 asked for.
    pDivision->SetRoot(nullptr);
    EXPECT_FALSE(pDivision->Apply());
    EXPECT_EQ(doc.midi.GetDivision(), CMidi::DEFAULT_DIVISION);
}

// A deleted note has to come back whole: its id, key, both velocities and the tie across the bar
// line.
TEST_F(MidiOperationsTest, UndoingANoteDeletionBringsBackItsPiecesAndVelocities)
{
    auto* pNote = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn, 0, 400);
    ASSERT_NE(pNote, nullptr);
    ASSERT_TRUE(Record(std::make_unique<COpMidiNoteChg>(pNote, std::pair{65, 77})));
    // Over the bar line: two tied pieces.
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventDurationChg>(pNote, 300)));
    // The note starts at 400 in a bar of 480 ticks, so its 300 ticks split into 80 before the bar
    // line and 220 after it.
    ASSERT_NE(pNote->GetNextPiece(), nullptr);
    const std::string strBefore = DumpModel(doc.midi);
    // Taken before the deletion, as the note's pointer is not used after it.
    const int nId = pNote->GetObjectId();

    // No step is opened around this call, yet the single undo below restores the whole note, so
    // both pieces must go in one step.
    pNote->Delete(&doc.manager);
    // The sign before the id and the slash after it keep the search from matching part of a longer
    // number, such as 12 within 112.
    EXPECT_EQ(DumpModel(doc.midi).find("#" + std::to_string(nId) + "/"), std::string::npos);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
    const CMidiNote* pBack = nullptr;
    // The note is found by id and not by place or address, which also proves that it came back
    // under the same id.
    for (int i = 0; i < Measure(0)->GetEventCount(); ++i) {
        if (Measure(0)->GetEvent(i)->GetObjectId() == nId)
            pBack = EventCast<CMidiNote>(Measure(0)->GetEvent(i));
    }
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetKey(), 65);
    EXPECT_EQ(pBack->GetVelocity(), 77);
    // The note atom was given only one velocity, 77, and the release velocity took the same value;
    // undo must restore both.
    EXPECT_EQ(pBack->GetOffVelocity(), 77);
    EXPECT_EQ(pBack->GetPlayedTotalDuration(), 300);
}

TEST_F(MidiOperationsTest, ATimeChangeUndoneGoesBackToItsMeasureAndTick)
{
    auto* pControl = Add<CMidiControlEvent>(CMidiTrackEvent::statusControl, 0, 100);
    // Tick 1000 is offset 40 of the third bar, which starts at 960.
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventTimeChg>(pControl, 1000, FALSE)));
    EXPECT_EQ(pControl->GetMeasure(), Measure(2));
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pControl->GetMeasure(), Measure(0));
    EXPECT_EQ(pControl->GetAbsoluteTime(), 100);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(pControl->GetAbsoluteTime(), 1000);

    // Moved past the last bar by the model, the bars it needs come in the
    // same step and go again on undo.
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(STEP);
    // This goes through the model's own method and not a bare atom, so the step can hold further
    // changes besides the move.
    pControl->SetTime(&doc.manager, 3000);
    doc.manager.EndOperation();
    EXPECT_EQ(pControl->GetAbsoluteTime(), 3000);
    // Six bars end at 2880, so tick 3000 falls at offset 120 of a seventh, and three bars are
    // added to the four.
    EXPECT_EQ(m_pPart->GetBarCount(), 7);
    midi_test::ExpectUndoRedo(doc, strBefore, DumpModel);
}

// A note that a shrunk bar left past its end goes back there, in its own
// bar, when a change of its time and length is undone: by tick it would
// land in the next bar.
TEST_F(MidiOperationsTest, ATimeAndLengthChangeUndoneGivesTheNoteItsPlaceBack)
{
    auto* pNote = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn, 0, 400);
    ASSERT_NE(pNote, nullptr);
    // From 400 to 460 the note still fits the bar of 480 ticks, so it is a single piece when the
    // bar shrinks.
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventDurationChg>(pNote, 60)));
    // Set without the manager, so the shrinking is part of the starting state and is not undone
    // with the move.
    m_pPart->GetBarByIndex(0)->SetMeterValues(CMidiMeter{2, 4});
    // In 2/4 the bar has 240 ticks, fewer than the note's offset of 400. This is the state the
    // test depends on, hence a fatal check.
    ASSERT_LT(Measure(0)->GetLength(), pNote->GetPlayedOffset());
    const std::string strBefore = DumpModel(doc.midi);

    doc.manager.BeginOperation(STEP);
    pNote->SetTimeAndDuration(&doc.manager, 100, 50);
    doc.manager.EndOperation();
    EXPECT_EQ(pNote->GetAbsoluteTime(), 100);
    midi_test::ExpectUndoRedo(doc, strBefore, DumpModel);
    // The helper above leaves the step redone, so one more undo is needed before looking at the
    // note itself.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pNote->GetMeasure(), Measure(0));
    // A place worked out from tick 400 would be offset 160 of the next bar; the measure and offset
    // must be restored as they were.
    EXPECT_EQ(pNote->GetPlayedOffset(), 400);
    EXPECT_EQ(pNote->GetPlayedTotalDuration(), 60);
}

// Undo moves the note that was moved, found by its id: moved onto a twin
// (same key, length and tick), then the twin moved away, undo must not
// take whichever note now sits at the tick.
TEST_F(MidiOperationsTest, UndoingATimeAndLengthChangeMovesTheNoteItselfBack)
{
    auto* pMoved = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn, 0, 0);
    auto* pTwin = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn, 0, 200);
    ASSERT_TRUE(pMoved != nullptr && pTwin != nullptr);
    // Both notes get the same length, so after the first move nothing but the id tells them apart.
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventDurationChg>(pMoved, 60)));
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventDurationChg>(pTwin, 60)));
    const std::string strBefore = DumpModel(doc.midi);

    doc.manager.BeginOperation(STEP);
    pMoved->SetTimeAndDuration(&doc.manager, 200, 60);
    doc.manager.EndOperation();
    // A second step of its own, so that the undos below can take the two moves back one at a time.
    doc.manager.BeginOperation(STEP);
    pTwin->SetTimeAndDuration(&doc.manager, 600, 60);
    doc.manager.EndOperation();
    ASSERT_EQ(pMoved->GetAbsoluteTime(), 200);

    // Only the twin returns, from 600 to 200, and now both notes sit at tick 200. That is the
    // ambiguous state in which the next undo has to choose the right one.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pTwin->GetAbsoluteTime(), 200);
    EXPECT_EQ(pMoved->GetAbsoluteTime(), 200);
    // A search by tick, key and length could pick the twin here; going by id sends the first note
    // back to 0 and leaves the twin at 200.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pMoved->GetAbsoluteTime(), 0);
    EXPECT_EQ(pTwin->GetAbsoluteTime(), 200);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
    ASSERT_EQ(doc.history.Redo(), 1);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(pMoved->GetAbsoluteTime(), 200);
    EXPECT_EQ(pTwin->GetAbsoluteTime(), 600);
}

// Later steps in the history refer to objects by id, so a redone insert or an undone deletion must
// not hand out a new one.
TEST_F(MidiOperationsTest, TracksAndInstrumentsComeBackUnderTheirIds)
{
    const int nTrackId = doc.midi.NextObjectId();
    ASSERT_TRUE(Record(std::make_unique<COpMidiTrackIns>(m_pPart, nTrackId, 1, CString("Viola"))));
    ASSERT_EQ(doc.history.Undo(), 1);
    // The part started with two tracks, so the inserted one is gone; after the redo it must be at
    // index 1 again with its id and name.
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 2);
    ASSERT_EQ(doc.history.Redo(), 1);
    const CMidiTrack* pTrack = m_pPart->GetTrack(1);
    EXPECT_EQ(pTrack->GetObjectId(), nTrackId);
    EXPECT_EQ(std::string(pTrack->GetOwnName()), "Viola");

    const int nSpareId = m_pSpare->GetId();
    ASSERT_TRUE(Record(std::make_unique<COpMidiInstrumentDel>(m_pSpare, &doc.midi.GetInstrumentSet())));
    EXPECT_EQ(doc.midi.GetInstrumentSet().FindById(nSpareId), nullptr);
    ASSERT_EQ(doc.history.Undo(), 1);
    const CMidiInstrument* pBack = doc.midi.GetInstrumentSet().FindById(nSpareId);
    ASSERT_NE(pBack, nullptr);
    // The values given in the set-up, none of them passed to the delete atom, which has to save
    // them itself.
    EXPECT_EQ(pBack->GetProgram(), 40);
    EXPECT_EQ(pBack->GetPort(), 2);
    EXPECT_EQ(pBack->GetChannel(), 5);
    EXPECT_TRUE(pBack->IsChannelFixed());
}

// An instrument that the last event left is due for reallocation, and
// undoing its deletion keeps it due; a clear flag stays clear.
TEST_F(MidiOperationsTest, UndoingAnInstrumentsDeletionGivesBackItsReallocationFlag)
{
    auto* pBend = Add<CMidiPitchBend>(CMidiTrackEvent::statusPitchBend);
    ASSERT_NE(pBend, nullptr);
    // Moving the bend onto the spare instrument and away again leaves that instrument without
    // events, and this is what raises its flag.
    pBend->SetInstrument(m_pSpare);
    pBend->SetInstrument(m_pInstrument);
    // The first pass runs with the flag raised. TakeReallocation at its end clears it, so the
    // second pass checks the same deletion with the flag clear.
    for (const BOOL bDue : {TRUE, FALSE}) {
        CMidiInstrument* pSpare = doc.midi.GetInstrumentSet().FindById(m_pSpare->GetId());
        ASSERT_NE(pSpare, nullptr);
        ASSERT_EQ(pSpare->NeedsReallocation(), bDue);
        const int nSpareId = pSpare->GetId();
        ASSERT_TRUE(Record(std::make_unique<COpMidiInstrumentDel>(pSpare, &doc.midi.GetInstrumentSet())));
        ASSERT_EQ(doc.history.Undo(), 1);
        // The fixture's pointer is renewed after each undo, because the next pass reads the id
        // through it.
        m_pSpare = doc.midi.GetInstrumentSet().FindById(nSpareId);
        ASSERT_NE(m_pSpare, nullptr);
        EXPECT_EQ(m_pSpare->NeedsReallocation(), bDue);
        m_pSpare->TakeReallocation();
    }
}

// Covers what a deletion must save besides the id: the values, the order among events at one tick,
// the place in the instrument set, and an instrument made along the way.
TEST_F(MidiOperationsTest, UndoingADeletionBringsBackValuesPlaceAndInstrument)
{
    // Two events at one tick: the first one deleted comes back first.
    auto* pFirst = Add<CMidiTempo>(CMidiTrackEvent::statusMeta, 0x51, 50);
    // Needed only as a neighbour at tick 50, so its pointer is dropped. If the tempo event came
    // back behind it, the text of the model would differ.
    Add<CMidiMetaText>(CMidiTrackEvent::statusMeta, 0x01, 50);
    auto* pKey = Add<CMidiMetaKeySignature>(CMidiTrackEvent::statusMeta, 0x59);
    auto* pNumber = Add<CMidiMetaNumber>(CMidiTrackEvent::statusMeta, 0x20);
    auto* pSmpte = Add<CMidiMetaSMPTE>(CMidiTrackEvent::statusMeta, 0x54);
    auto* pData = Add<CMidiMetaData>(CMidiTrackEvent::statusMeta, 0x7F);
    auto* pText = Add<CMidiMetaText>(CMidiTrackEvent::statusMeta, 0x07);
    auto* pSysEx = Add<CMidiSysCommon>(CMidiTrackEvent::statusSysCommon, 0xF2);
    ASSERT_TRUE(pFirst && pKey && pNumber && pSmpte && pData && pText && pSysEx);
    // Values are set so that an event brought back empty would be noticed. The system-common event
    // even changes its number, from the 0xF2 it was made with to 0xF3.
    pFirst->SetMicrosecondsPerQuarter(400000);
    pKey->SetKeyAndMode({-2, 1});
    pNumber->SetValue(9);
    pSmpte->SetOffset({0x01020304, 5});
    pData->SetData({1, 2});
    pText->SetString("cue");
    pSysEx->SetData({0xF3, 4});
    const CMidiTrackEvent* const events[] = {pFirst, pKey, pNumber, pSmpte, pData, pText, pSysEx};
    for (const CMidiTrackEvent* pEvent : events) {
        const std::string strBefore = DumpModel(doc.midi);
        // Each pointer is used for one deletion and not touched again, since the undo may bring
        // the event back as another object.
        const_cast<CMidiTrackEvent*>(pEvent)->Delete(&doc.manager);
        EXPECT_NE(DumpModel(doc.midi), strBefore);
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
    }

    // An instrument comes back at its place in the set, which decides what
    // a channel finds first.
    m_pSpare->SetChannel(m_pInstrument->GetChannel());
    // Put at index 0, ahead of two instruments on the same channel 3, so its position is what
    // makes it the first one found. It has no events, so its deletion is allowed.
    auto* pAlone = doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()), 0);
    pAlone->SetChannel(3);
    pAlone->SetChannelFixed(TRUE);
    const std::string strInstruments = DumpModel(doc.midi);
    ASSERT_TRUE(Record(std::make_unique<COpMidiInstrumentDel>(pAlone, &doc.midi.GetInstrumentSet())));
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strInstruments);

    // A channel without an instrument gets one in the same step.
    auto* pBend = Add<CMidiPitchBend>(CMidiTrackEvent::statusPitchBend);
    const std::string strChannel = DumpModel(doc.midi);
    const int nCount = doc.midi.GetInstrumentSet().GetCount();
    doc.manager.BeginOperation(STEP);
    // The instruments of this test are now on channel 3, so channel 11 finds none and a new one
    // has to be made.
    pBend->SetChannel(&doc.manager, 11);
    doc.manager.EndOperation();
    EXPECT_EQ(doc.midi.GetInstrumentSet().GetCount(), nCount + 1);
    EXPECT_EQ(pBend->GetChannel(), 11);
    // Undo must take the new instrument away together with the channel change, and redo must bring
    // both back.
    midi_test::ExpectUndoRedo(doc, strChannel, DumpModel);
}

// Deleting a measure reaches beyond it: a note of the bar before loses its continuation, and undo
// must tie it again.
TEST_F(MidiOperationsTest, DeletingAMeasureEndsANoteTiedIntoItAtItsStart)
{
    // From offset 400 of the first bar over the bar line into the second.
    auto* pNote = Add<CMidiNote>(CMidiTrackEvent::statusNoteOn, 0, 400);
    ASSERT_NE(pNote, nullptr);
    ASSERT_TRUE(Record(std::make_unique<COpMidiNoteChg>(pNote, std::pair{64, 90})));
    ASSERT_TRUE(Record(std::make_unique<COpMidiEventDurationChg>(pNote, 300)));
    ASSERT_NE(pNote->GetNextPiece(), nullptr);
    const std::string strBefore = DumpModel(doc.midi);

    Measure(1)->Delete(&doc.manager);
    EXPECT_EQ(pNote->GetNextPiece(), nullptr);
    // Of the 300 ticks, the 220 in the deleted measure are gone and the 80 up to the bar line
    // remain.
    EXPECT_EQ(pNote->GetPlayedTotalDuration(), 80);
    EXPECT_EQ(pNote->GetKey(), 64);
    midi_test::ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST(MidiEventFactory, MakesTheClassOfEveryStatusAndType)
{
    // The kind is a reference because type_info cannot be copied. Statuses 0x93 and 0xA1 carry a
    // channel in their low four bits, which must not affect the class chosen.
    const struct {
        int nStatus;
        int nType;
        const std::type_info& kind;
    } cases[] = {
        {0x93, 0, typeid(CMidiNote)},
        {0xA1, 0, typeid(CMidiKeyPressure)},
        {0xB0, 0, typeid(CMidiControlEvent)},
        {0xC0, 0, typeid(CMidiProgramChange)},
        {0xD0, 0, typeid(CMidiChannelPressure)},
        {0xE0, 0, typeid(CMidiPitchBend)},
        {0xF0, 0, typeid(CMidiSysExEvent)},
        {0xF7, 0xF8, typeid(CMidiSysCommon)},
        {0xFF, 0x00, typeid(CMidiMetaNumber)},
        {0xFF, 0x20, typeid(CMidiMetaNumber)},
        {0xFF, 0x21, typeid(CMidiMetaNumber)},
        {0xFF, 0x01, typeid(CMidiMetaText)},
        {0xFF, 0x06, typeid(CMidiMetaText)},
        {0xFF, 0x09, typeid(CMidiMetaText)},
        {0xFF, 0x02, typeid(CMidiCopyrightText)},
        {0xFF, 0x03, typeid(CMidiTrackNameText)},
        {0xFF, 0x04, typeid(CMidiInstrumentNameText)},
        {0xFF, 0x05, typeid(CMidiLyricText)},
        {0xFF, 0x2F, typeid(CMidiMetaEOT)},
        {0xFF, 0x51, typeid(CMidiTempo)},
        {0xFF, 0x54, typeid(CMidiMetaSMPTE)},
        {0xFF, 0x58, typeid(CMidiTimeSignature)},
        {0xFF, 0x59, typeid(CMidiMetaKeySignature)},
        {0xFF, 0x7F, typeid(CMidiMetaData)},
        {0xFF, 0x0A, typeid(CMidiMetaData)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CMidiTrackEvent> pEvent = CreateMidiEvent(17, c.nStatus, c.nType);
        ASSERT_NE(pEvent, nullptr) << c.nStatus << " " << c.nType;
        const CMidiTrackEvent& event = *pEvent;
        EXPECT_EQ(typeid(event), c.kind) << c.nStatus << " " << c.nType;
        EXPECT_EQ(pEvent->GetObjectId(), 17);
        if (c.nStatus >= 0xF0) {
            // The number is the type, so 0xF7 with 0xF8 gives 0xF8 and a tempo gives 0x51; only
            // 0xF0 is its own number. Channel events are left out of the check.
            EXPECT_EQ(pEvent->GetNumber(), c.nStatus == 0xF0 ? 0xF0 : c.nType);
        }
    }
    auto pNumber = CreateMidiEvent(1, 0xFF, 0x00);
    EXPECT_EQ(static_cast<CMidiMetaNumber&>(*pNumber).GetByteCount(), 2);
    // The temporary event lives until the end of the whole statement, so the reference to it is
    // still good when the byte count is read.
    EXPECT_EQ(static_cast<CMidiMetaNumber&>(*CreateMidiEvent(1, 0xFF, 0x20)).GetByteCount(), 1);
    EXPECT_EQ(CreateMidiEvent(1, 0x70, 0), nullptr);
    // System-common messages are made from status 0xF7 with their number as the type, so 0xF1
    // given as the status yields null, just like 0x70.
    EXPECT_EQ(CreateMidiEvent(1, 0xF1, 0), nullptr);
}

} // namespace
} // namespace tv
