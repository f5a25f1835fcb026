/*
 * Runs seeded edits on a MIDI-only document and checks that undo and redo bring back its exact
 * dump. RunMidiEditSequence builds the document from one seed, finds each step's operation by name
 * and gives it a CMidiTargets started from the step's own seed. Operations draw their targets and
 * values from that generator, so the order and ranges of the draws are part of what a stored step
 * means: change them and the same seed makes another edit. States are compared as dump text, so a
 * value that DumpModel leaves out goes unnoticed.
 */
#include "MidiEditSequence.h"

#include "../MIDI/MidiTestModel.h"
#include "MIDI/MidiTempo.h"
#include "Resources/ResourceIds.h"
#include "Undo/MidiOperations.h"

#include <algorithm>
#include <functional>

namespace tv::editsequence {
namespace {

using midi_test::DumpModel;
using midi_test::MidiOnlyDocument;

// Statuses and, for meta and system-common events, types of new events.
const std::pair<int, int> NEW_EVENT_KINDS[] = {
    {0x90, 0},    {0xA0, 0},    {0xB0, 0},    {0xC0, 0},    {0xD0, 0},    {0xE0, 0},    {0xF0, 0},
    {0xF7, 0xF2}, {0xFF, 0x00}, {0xFF, 0x01}, {0xFF, 0x03}, {0xFF, 0x04}, {0xFF, 0x05}, {0xFF, 0x20},
    {0xFF, 0x51}, {0xFF, 0x54}, {0xFF, 0x59}, {0xFF, 0x7F},
};

// Picks targets and values for one step from the document as it is.
class CMidiTargets {
public:
    // Picks depend on this seed and on the document at the moment of the pick. The document is
    // held by reference and must outlive this object.
    CMidiTargets(MidiOnlyDocument& doc, uint32_t nSeed) : m_doc(doc), m_random(nSeed) {}

    // Both ends are included, and nLow must not be above nHigh. The C++ standard does not fix how
    // the distribution maps engine output to numbers, so another standard library may pick
    // differently for the same seed.
    int Number(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    // Needs at least one part, or the range would be 0 to -1. BuildDocument adds one or two, and
    // none of the operations below deletes a part.
    CMidiPart* Part() { return m_doc.midi.GetPart(Number(0, m_doc.midi.GetPartCount() - 1)); }
    CMidiTrack* Track()
    {
        // The part is drawn first, then a track within it. The result is null when the drawn part
        // has no tracks, even if another part has some.
        CMidiPart* pPart = Part();
        return pPart->GetTrackCount(FALSE) > 0 ? pPart->GetTrack(Number(0, pPart->GetTrackCount(FALSE) - 1)) : nullptr;
    }
    CMidiMeasure* Measure()
    {
        CMidiTrack* pTrack = Track();
        if (pTrack == nullptr || pTrack->GetMeasureCount() == 0)
            return nullptr;
        return pTrack->GetMeasureByIndex(Number(0, pTrack->GetMeasureCount() - 1));
    }
    // An event a user can pick: no note-off, no end of track, no later
    // piece of a note.
    CMidiTrackEvent* Event()
    {
        // Gathers every candidate before a single draw, so each event is equally likely whichever
        // track holds it. With no candidates nothing is drawn and the result is null.
        std::vector<CMidiTrackEvent*> events;
        for (int p = 0; p < m_doc.midi.GetPartCount(); ++p) {
            CMidiPart* pPart = m_doc.midi.GetPart(p);
            for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
                CMidiTrack* pTrack = pPart->GetTrack(t);
                for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                    CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                        CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                        const auto* pNote = EventCast<CMidiNote>(pEvent);
                        if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff || pEvent->IsEndOfTrack()
                            || (pNote != nullptr && pNote->GetPrevPiece() != nullptr))
                            continue;
                        events.push_back(pEvent);
                    }
                }
            }
        }
        return events.empty() ? nullptr : events[static_cast<size_t>(Number(0, static_cast<int>(events.size()) - 1))];
    }
    CMidiInstrument* Instrument()
    {
        CMidiInstrumentSet& instruments = m_doc.midi.GetInstrumentSet();
        return instruments.GetCount() > 0 ? instruments.GetInstrument(Number(0, instruments.GetCount() - 1)) : nullptr;
    }
    int InstrumentId()
    {
        // One pick in five gives id 0, meaning no instrument, and then makes no second draw. The
        // same id comes back when the set is empty.
        const CMidiInstrument* pInstrument = Number(0, 4) == 0 ? nullptr : Instrument();
        return pInstrument != nullptr ? pInstrument->GetId() : 0;
    }
    // The result is dropped on purpose: an atom may refuse to apply. RunMidiEditSequence then
    // checks that a step which recorded nothing also changed nothing.
    void Record(std::unique_ptr<CAtomOperation> pOperation) { m_doc.manager.RecordOperation(std::move(pOperation)); }

    MidiOnlyDocument& m_doc;
    std::mt19937 m_random;
};

// A change of the event's values to new ones of its kind.
void ChangeValues(CMidiTargets& t, CMidiTrackEvent* pEvent)
{
    // The first cast that matches decides, so a narrower kind must stand before a wider one that
    // would also accept it, as the instrument name does before the general text. An event that
    // matches no branch is left as it is.
    if (auto* pNote = EventCast<CMidiNote>(pEvent))
        t.Record(std::make_unique<COpMidiNoteChg>(pNote, std::pair{t.Number(0, 127), t.Number(1, 127)}));
    else if (auto* pKey = EventCast<CMidiKeyPressure>(pEvent))
        t.Record(std::make_unique<COpMidiKeyPressureChg>(pKey, CMidiKeyPressureValue{t.Number(0, 127), t.Number(0, 127)}));
    else if (auto* pPressure = EventCast<CMidiChannelPressure>(pEvent))
        t.Record(std::make_unique<COpMidiChannelPressureChg>(pPressure, t.Number(0, 127)));
    else if (auto* pControl = EventCast<CMidiControlEvent>(pEvent))
        t.Record(std::make_unique<COpMidiControlChg>(pControl, CMidiControlValue{t.Number(0, 127), t.Number(0, 0x3FFF)}));
    else if (auto* pProgram = EventCast<CMidiProgramChange>(pEvent))
        t.Record(std::make_unique<COpMidiPChChg>(pProgram, CMidiProgramValue{t.Number(0, 127), FALSE}));
    else if (auto* pBend = EventCast<CMidiPitchBend>(pEvent))
        t.Record(std::make_unique<COpMidiPitchBendChg>(pBend, t.Number(0, 0x3FFF)));
    else if (auto* pTempo = EventCast<CMidiTempo>(pEvent))
        t.Record(std::make_unique<COpMidiTempoChg>(pTempo, t.Number(200000, 1500000)));
    else if (auto* pKeySignature = EventCast<CMidiMetaKeySignature>(pEvent))
        t.Record(std::make_unique<COpMidiKeySignatureChg>(pKeySignature, TMidiKey{t.Number(-9, 9), t.Number(0, 2)}));
    else if (auto* pNumber = EventCast<CMidiMetaNumber>(pEvent))
        t.Record(std::make_unique<COpMidiMetaNumberChg>(pNumber, static_cast<DWORD>(t.Number(0, 0xFFFF))));
    else if (auto* pSmpte = EventCast<CMidiMetaSMPTE>(pEvent))
        t.Record(std::make_unique<COpMidiSMPTEChg>(
            pSmpte, TSmpteOffset{static_cast<DWORD>(t.Number(0, 0x7FFFFFFF)), static_cast<BYTE>(t.Number(0, 99))}));
    else if (auto* pName = EventCast<CMidiInstrumentNameText>(pEvent))
        t.Record(std::make_unique<COpMidiTextInstrChg>(pName, t.InstrumentId()));
    else if (auto* pText = EventCast<CMidiMetaText>(pEvent))
        t.Record(std::make_unique<COpMidiTextChg>(pText, CString(std::to_string(t.Number(0, 999)).c_str())));
    else if (auto* pData = EventCast<CMidiMetaData>(pEvent))
        t.Record(std::make_unique<COpMidiMetaDataChg>(pData, std::vector<BYTE>(static_cast<size_t>(t.Number(0, 4)), 7)));
    else if (auto* pSysEx = EventCast<CMidiSysExEvent>(pEvent))
        t.Record(std::make_unique<COpMidiSysExChg>(pSysEx, std::vector<BYTE>{static_cast<BYTE>(t.Number(0xF1, 0xF6)), 1}));
}

// The name is what a stored step refers to, so renaming an operation makes old sequences fail with
// "no such operation". The function may do nothing when its draws find no suitable target.
struct MidiEditOperation {
    const char* name;
    std::function<void(CMidiTargets&)> apply;
};

// Random sequences draw an index into this list, while replay looks up the name. Adding or
// reordering entries therefore changes which sequences a generator produces, but not what stored
// steps do.
const std::vector<MidiEditOperation>& MidiOperations()
{
    static const std::vector<MidiEditOperation> operations = {
        {"midi insert event",
         [](CMidiTargets& t) {
             CMidiMeasure* pMeasure = t.Measure();
             if (pMeasure == nullptr)
                 return;
             const auto& [nStatus, nType] = NEW_EVENT_KINDS[t.Number(0, std::size(NEW_EVENT_KINDS) - 1)];
             const int nLength = pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetLength() : 0;
             // The upper limit is held at 0 so that a measure without a bar, whose length counts
             // as 0, does not ask for the range 0 to -1. A bar of length 1920 gives offsets 0 to
             // 1919.
             CMidiTrackEvent* pEvent = pMeasure->CreateEvent(&t.m_doc.manager, t.m_doc.midi.NextObjectId(),
                                                             t.Number(0, std::max(nLength - 1, 0)), nStatus, nType);
             // The values are recorded in the operation that is still open, so creating the event
             // and filling it in are undone as one step.
             if (pEvent != nullptr)
                 ChangeValues(t, pEvent);
         }},
        {"midi delete event",
         [](CMidiTargets& t) {
             if (CMidiTrackEvent* pEvent = t.Event())
                 pEvent->Delete(&t.m_doc.manager);
         }},
        {"midi move event",
         [](CMidiTargets& t) {
             CMidiTrackEvent* pEvent = t.Event();
             CMidiPart* pPart = pEvent != nullptr && pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetPart()
                                                                                     : nullptr;
             // The range runs 960 ticks past the part's end. With an end tick of 7680 the draw
             // covers 0 to 8640, so some moves aim beyond the last bar.
             if (pPart != nullptr)
                 pEvent->SetTime(&t.m_doc.manager, t.Number(0, pPart->GetEndTick() + 960));
         }},
        {"midi note time and length",
         [](CMidiTargets& t) {
             // Event picks among all kinds. When it returns something other than a note, the cast
             // gives null and the step makes no edit.
             auto* pNote = EventCast<CMidiNote>(t.Event());
             CMidiPart* pPart = pNote != nullptr && pNote->GetMeasure() != nullptr ? pNote->GetMeasure()->GetPart()
                                                                                   : nullptr;
             if (pPart != nullptr)
                 pNote->SetTimeAndDuration(&t.m_doc.manager, t.Number(0, pPart->GetEndTick() + 960), t.Number(1, 1200));
         }},
        {"midi change values",
         [](CMidiTargets& t) {
             if (CMidiTrackEvent* pEvent = t.Event())
                 ChangeValues(t, pEvent);
         }},
        {"midi note length",
         [](CMidiTargets& t) {
             // Lengths up to 1200 ticks let a note reach over a bar line when it starts late in
             // its bar.
             if (auto* pNote = EventCast<CMidiNote>(t.Event()))
                 pNote->SetTotalDuration(&t.m_doc.manager, t.Number(1, 1200));
         }},
        {"midi event instrument",
         [](CMidiTargets& t) {
             if (auto* pEvent = EventCast<CMidiEvent>(t.Event()))
                 t.Record(std::make_unique<COpMidiEventInstrChg>(pEvent, t.InstrumentId()));
         }},
        {"midi event channel",
         [](CMidiTargets& t) {
             if (auto* pEvent = EventCast<CMidiEvent>(t.Event()))
                 pEvent->SetChannel(&t.m_doc.manager, t.Number(0, 15));
         }},
        {"midi insert track",
         [](CMidiTargets& t) {
             // The track count itself is a valid position and means after the last track.
             CMidiPart* pPart = t.Part();
             t.m_doc.manager.InsertMidiTrack(pPart, t.Number(0, pPart->GetTrackCount(FALSE)), CString("Track"));
         }},
        {"midi delete track",
         [](CMidiTargets& t) {
             CMidiTrack* pTrack = t.Track();
             // A part keeps its last track, so that later steps still find tracks to work on.
             if (pTrack != nullptr && pTrack->GetPart()->GetTrackCount(FALSE) > 1)
                 pTrack->Delete(&t.m_doc.manager);
         }},
        {"midi insert bar",
         [](CMidiTargets& t) {
             CMidiPart* pPart = t.Part();
             // As with tracks, an index equal to the bar count inserts after the last bar.
             t.m_doc.manager.InsertMidiBar(pPart, t.Number(0, pPart->GetBarCount()));
         }},
        {"midi delete measure",
         [](CMidiTargets& t) {
             if (CMidiMeasure* pMeasure = t.Measure())
                 pMeasure->Delete(&t.m_doc.manager);
         }},
        {"midi insert measure",
         [](CMidiTargets& t) {
             CMidiTrack* pTrack = t.Track();
             CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
             if (pPart == nullptr || pPart->GetBarCount() == 0)
                 return;
             CMidiSystem* pBar = pPart->GetBarByIndex(t.Number(0, pPart->GetBarCount() - 1));
             // Inserts only where the track has no measure in the bar, for example after "midi
             // delete measure". Otherwise the step does nothing.
             if (pBar->GetMeasureOfTrack(pTrack) == nullptr)
                 CMidiMeasure::Insert(&t.m_doc.manager, pTrack, pBar);
         }},
        {"midi bar meter",
         [](CMidiTargets& t) {
             CMidiPart* pPart = t.Part();
             if (pPart->GetBarCount() == 0)
                 return;
             // The draw from 0 to 3 below covers this table's four entries; the two must change
             // together.
             const int nDenominators[] = {2, 4, 8, 16};
             pPart->GetBarByIndex(t.Number(0, pPart->GetBarCount() - 1))
                 ->SetMeterFull(&t.m_doc.manager, CMidiMeter{t.Number(1, 12), nDenominators[t.Number(0, 3)], 120, 8});
         }},
        {"midi division",
         [](CMidiTargets& t) {
             // The draw from 0 to 5 matches the six entries here.
             const int nDivisions[] = {96, 120, 192, 240, 480, 960};
             t.m_doc.midi.ChangeDivision(&t.m_doc.manager, nDivisions[t.Number(0, 5)]);
         }},
        {"midi insert instrument",
         [](CMidiTargets& t) {
             // The language evaluates a brace list from left to right, so the id is taken first
             // and the five draws follow in the order written.
             t.Record(std::make_unique<COpMidiInstrumentIns>(TMidiInstrumentFields{
                 t.m_doc.midi.NextObjectId(), t.Number(0, 127), t.Number(0, 3), t.Number(0, 15), t.Number(0, 1),
                 t.Number(0, 1)}));
         }},
        {"midi instrument program",
         [](CMidiTargets& t) {
             if (CMidiInstrument* pInstrument = t.Instrument())
                 t.Record(std::make_unique<COpMidiInstrumentChg>(pInstrument, t.Number(0, 127)));
         }},
        {"midi delete instrument",
         [](CMidiTargets& t) {
             if (CMidiInstrument* pInstrument = t.Instrument())
                 t.Record(std::make_unique<COpMidiInstrumentDel>(pInstrument, &t.m_doc.midi.GetInstrumentSet()));
         }},
    };
    return operations;
}

// One or two parts of 2 to 6 bars with 1 to 3 tracks, two instruments and
// events of every kind.
void BuildDocument(MidiOnlyDocument& doc, uint32_t nSeed)
{
    // The same kind of picker as for the steps, here started from the document's seed, so one seed
    // always builds the document through the same draws.
    CMidiTargets t(doc, nSeed);
    for (int i = 0; i < 2; ++i) {
        auto pInstrument = std::make_unique<CMidiInstrument>(doc.midi.NextObjectId());
        // The two instruments get channels 0 and 3.
        pInstrument->SetChannel(i * 3);
        // Channels given explicitly: the allocation leaves them.
        pInstrument->SetChannelFixed(TRUE);
        doc.midi.GetInstrumentSet().AddExisting(std::move(pInstrument));
    }
    const int nParts = t.Number(1, 2);
    for (int p = 0; p < nParts; ++p) {
        CMidiPart* pPart = doc.midi.AddPart(p);
        const int nTracks = t.Number(1, 3);
        for (int i = 0; i < nTracks; ++i)
            pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
        const int nBars = t.Number(2, 6);
        for (int i = 0; i < nBars; ++i)
            pPart->AppendBar(TRUE);
    }
    // This is the number of attempts. An attempt that finds no measure is skipped, so the document
    // can end up with fewer events.
    const int nEvents = t.Number(4, 16);
    for (int i = 0; i < nEvents; ++i) {
        CMidiMeasure* pMeasure = t.Measure();
        if (pMeasure == nullptr)
            continue;
        const auto& [nStatus, nType] = NEW_EVENT_KINDS[t.Number(0, std::size(NEW_EVENT_KINDS) - 1)];
        // Null instead of the manager keeps this event out of the undo history: it belongs to the
        // document as made, which undoing everything must give back.
        CMidiTrackEvent* pEvent = pMeasure->CreateEvent(nullptr, doc.midi.NextObjectId(),
                                                        t.Number(0, pMeasure->GetBar()->GetLength() - 1), nStatus, nType);
        if (auto* pChannelEvent = EventCast<CMidiEvent>(pEvent))
            pChannelEvent->SetInstrument(t.Instrument());
        if (auto* pNote = EventCast<CMidiNote>(pEvent)) {
            pNote->SetPitch(t.Number(30, 90));
            pNote->SetVelocities(80, 80, TRUE);
            pNote->SetOffVelocities(80, 80, TRUE);
            // Tied on into the next bar when it runs over.
            pMeasure->GetTrack()->SetNoteDuration(pNote, 60);
        }
    }
}

} // namespace

const std::vector<std::string>& MidiEditOperationNames()
{
    // Built once from the operations themselves, in the same order, so the names cannot drift away
    // from what can be run.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const MidiEditOperation& operation : MidiOperations())
            list.emplace_back(operation.name);
        return list;
    }();
    return names;
}

std::vector<EditStep> RandomMidiEditSequence(std::mt19937& random, int nSteps)
{
    const std::vector<std::string>& names = MidiEditOperationNames();
    std::vector<EditStep> steps;
    for (int i = 0; i < nSteps; ++i) {
        // Takes one draw for the name and one for the seed from the caller's generator, so the
        // state of that generator fixes the whole sequence.
        const std::string& name = names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(random)];
        steps.push_back({name, static_cast<uint32_t>(random())});
    }
    return steps;
}

EditFailure RunMidiEditSequence(uint32_t nDocumentSeed, const std::vector<EditStep>& steps)
{
    EditFailure failure;
    const int nSteps = static_cast<int>(steps.size());
    // Fills in the failure and returns a copy of it. A step number equal to nSteps stands for the
    // passes over the whole sequence at the end, where no single operation is to blame and the
    // name stays empty.
    const auto fail = [&](int nStep, const std::string& stage, const std::string& invariant) {
        failure.nStep = nStep;
        failure.operation = nStep < nSteps ? steps[static_cast<size_t>(nStep)].operation : std::string();
        failure.stage = stage;
        failure.invariant = invariant;
        return failure;
    };
    MidiOnlyDocument doc;
    BuildDocument(doc, nDocumentSeed);
    // Taken after building and before the first step; the last undo must lead back to exactly this
    // text.
    const std::string strOriginal = DumpModel(doc.midi);
    for (int i = 0; i < nSteps; ++i) {
        const EditStep& step = steps[static_cast<size_t>(i)];
        const auto it = std::find_if(MidiOperations().begin(), MidiOperations().end(),
                                     [&](const MidiEditOperation& operation) { return step.operation == operation.name; });
        if (it == MidiOperations().end())
            return fail(i, "step", "no such operation");
        const std::string strBefore = DumpModel(doc.midi);
        const UINT nStepsBefore = doc.history.GetUndoCount();
        // Each step starts a new generator. Removing an earlier step from a sequence leaves the
        // later ones with the same raw numbers, though these may land on other targets in the
        // changed document.
        CMidiTargets targets(doc, step.nSeed);
        doc.manager.BeginOperation(IDS_PASTE);
        it->apply(targets);
        doc.manager.EndOperation();
        // An unchanged count means the edit recorded nothing, so the dump must be unchanged too.
        // Skipping the rest is necessary, because an Undo here would take back an earlier step
        // instead.
        if (doc.history.GetUndoCount() == nStepsBefore) {
            if (DumpModel(doc.midi) != strBefore)
                return fail(i, "after the step",
                            "the model changed without an undo step: " + FirstDifferentLine(strBefore, DumpModel(doc.midi)));
            continue;
        }
        const std::string strAfter = DumpModel(doc.midi);
        if (doc.history.Undo() != 1)
            return fail(i, "undo", "the step could not be undone");
        if (DumpModel(doc.midi) != strBefore)
            return fail(i, "undo", "the model differs from before the step: " + FirstDifferentLine(strBefore, DumpModel(doc.midi)));
        // The redo also leaves the step applied, so that the next one starts from the edited
        // document.
        if (doc.history.Redo() != 1)
            return fail(i, "redo", "the step could not be redone");
        if (DumpModel(doc.midi) != strAfter)
            return fail(i, "redo", "the model differs from after the step: " + FirstDifferentLine(strAfter, DumpModel(doc.midi)));
    }
    const std::string strEdited = DumpModel(doc.midi);
    // Counts the steps in the history, not those in the sequence: of five steps where two changed
    // nothing, three are undone.
    const UINT nApplied = doc.history.GetUndoCount();
    for (UINT n = 0; n < nApplied; ++n) {
        if (doc.history.Undo() != 1)
            return fail(nSteps, "undo", "step " + std::to_string(nApplied - n) + " from the end could not be undone");
    }
    // In the loop above each step was undone right after it was made. Here it is undone after
    // later ones have come and gone, so its atoms must still find objects that were removed and
    // made again in between.
    if (DumpModel(doc.midi) != strOriginal)
        return fail(nSteps, "undo all", "the model differs from the document as made");
    // Replays the same number of steps forward, oldest first, until the history stands where the
    // loop left it.
    for (UINT n = 0; n < nApplied; ++n) {
        if (doc.history.Redo() != 1)
            return fail(nSteps, "redo", "step " + std::to_string(n + 1) + " could not be redone");
    }
    if (DumpModel(doc.midi) != strEdited)
        return fail(nSteps, "redo all", "the model differs from the edited one");
    // Nothing was filled in, so the caller's IsSet check finds no failure.
    return failure;
}

} // namespace tv::editsequence
