#pragma once
// A MIDI-only document for the MIDI model's tests and the edit-sequence
// fuzz driver: it hands out object ids, keeps undo steps for the MIDI
// document it holds and records the hints the MIDI views would see; and
// dumps of the model with every value, to compare states exactly.

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <string>
#include <utility>
#include <vector>

namespace tv::midi_test {

class MidiOnlyDocument : public CScoreDocument, public COperationDocument {
public:
    MidiOnlyDocument() { midi.AttachDocument(this); }

    IPropertiesOwner& GetDocumentProperties() override { return properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    CMidi* GetMidi() override { return &midi; }
    void UpdateMidiViews(CView* pSender, int nHint, CMidiHint* pHint) override
    {
        hints.emplace_back(nHint, pHint != nullptr ? pHint->GetCode() : -1);
        senders.push_back(pSender);
    }

    CScorePathRoot* GetScorePathRoot() override { return nullptr; }
    CMidiPathRoot* GetMidiPathRoot() override { return &midi; }
    // A score only when a test links one.
    BOOL HasOwnScore() const override { return midi.GetScore() != nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    IPropertiesOwner properties;
    CObjectIdCounter counter;
    COperationHistory history{this};
    COperationManager manager{this, &history, &counter};
    std::vector<std::pair<int, int>> hints;
    std::vector<CView*> senders;
    // Last, so that it goes first and its parts still find the document.
    CMidi midi;
};

// One line per bar: index, id, start, meter, repeat count.
inline std::string DumpBars(const CMidi& midi)
{
    std::string text;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        text += "part " + std::to_string(pPart->GetObjectId()) + " division " + std::to_string(midi.GetDivision()) + "\n";
        for (const CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
            const CMidiMeter& meter = pBar->GetMeter();
            text += std::to_string(pBar->GetBarIndex()) + " #" + std::to_string(pBar->GetObjectId()) + " @"
                    + std::to_string(pBar->GetStartTick()) + " " + std::to_string(meter.nNumerator) + "/"
                    + std::to_string(meter.nDenominator) + " c" + std::to_string(meter.nClocks) + " t"
                    + std::to_string(meter.nThirtySeconds) + " x" + std::to_string(pBar->GetRepeatCount()) + "\n";
        }
    }
    return text;
}

inline std::string HexBytes(const std::vector<BYTE>& bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (BYTE byte : bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

// The values of an event of any kind, with the instrument it plays on or
// names.
inline std::string DumpEventValues(const CMidiTrackEvent& event)
{
    std::string text;
    if (const auto* pChannelEvent = EventCast<CMidiEvent>(&event))
        text += " i" + std::to_string(pChannelEvent->GetInstrumentId());
    if (const auto* pControl = EventCast<CMidiControlEvent>(&event))
        text += " c" + std::to_string(pControl->GetController()) + "=" + std::to_string(pControl->GetValue());
    if (const auto* pProgram = EventCast<CMidiProgramChange>(&event))
        text += " p" + std::to_string(pProgram->GetProgram()) + (pProgram->FollowsInstrument() ? "f" : "");
    if (const auto* pPressure = EventCast<CMidiChannelPressure>(&event))
        text += " pr" + std::to_string(pPressure->GetPressure());
    if (const auto* pKey = EventCast<CMidiKeyPressure>(&event))
        text += " k" + std::to_string(pKey->GetKey());
    if (const auto* pBend = EventCast<CMidiPitchBend>(&event))
        text += " b" + std::to_string(pBend->GetBend());
    if (const auto* pNote = EventCast<CMidiNote>(&event))
        text += " n" + std::to_string(pNote->GetKey()) + "v" + std::to_string(pNote->GetVelocity()) + "/"
                + std::to_string(pNote->GetWrittenVelocity()) + "/" + std::to_string(pNote->GetOffVelocity()) + "+"
                + std::to_string(pNote->GetPlayedDuration());
    if (const auto* pMeta = EventCast<CMidiMetaEvent>(&event))
        text += " m" + std::to_string(pMeta->GetMetaType()) + "=" + HexBytes(pMeta->GetData());
    if (const auto* pName = EventCast<CMidiInstrumentNameText>(&event))
        text += " i" + std::to_string(pName->GetInstrumentId());
    if (const auto* pSysEx = EventCast<CMidiSysExEvent>(&event))
        text += " x" + std::to_string(pSysEx->GetNumber()) + "=" + HexBytes(pSysEx->GetData());
    return text;
}

// The instruments of the document with their ids and fields.
inline std::string DumpInstruments(const CMidi& midi)
{
    std::string text;
    const CMidiInstrumentSet& instruments = midi.GetInstrumentSet();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        const CMidiInstrument* pInstrument = instruments.GetInstrument(i);
        text += "instrument #" + std::to_string(pInstrument->GetId()) + " prog"
                + std::to_string(pInstrument->GetStoredProgram()) + " port" + std::to_string(pInstrument->GetPort())
                + " ch" + std::to_string(pInstrument->GetChannel()) + (pInstrument->IsPercussion() ? " drums" : "")
                + (pInstrument->IsChannelFixed() ? " fixed" : "") + " tr" + std::to_string(pInstrument->GetTranspose())
                + " pan" + std::to_string(pInstrument->GetPan()) + (pInstrument->IsPanSet() ? "*" : "") + " vol"
                + std::to_string(pInstrument->GetVolume()) + (pInstrument->IsVolumeSet() ? "*" : "")
                + (pInstrument->GetOwnMute() ? " muted" : "") + " '" + pInstrument->GetName().GetString() + "'\n";
    }
    return text;
}

// Parts, bars, tracks, measures and events with their ids, offsets and
// values, and the instruments; note-offs and later pieces of notes without
// ids, since a note makes them anew.
inline std::string DumpModel(const CMidi& midi)
{
    std::string text = DumpBars(midi) + DumpInstruments(midi);
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            text += "track " + std::to_string(t) + " #" + std::to_string(pTrack->GetObjectId()) + " "
                    + std::string(pTrack->GetOwnName()) + "\n";
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                text += " measure #" + std::to_string(pMeasure->GetObjectId()) + " in #"
                        + std::to_string(pMeasure->GetBar()->GetObjectId()) + ":";
                for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                    const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                    const bool bNoteOff = pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff;
                    const auto* pPiece = EventCast<CMidiNote>(pEvent);
                    const bool bLaterPiece = pPiece != nullptr && pPiece->GetPrevPiece() != nullptr;
                    const std::string strId = bNoteOff      ? std::string("off")
                                              : bLaterPiece ? std::string("piece")
                                                            : "#" + std::to_string(pEvent->GetObjectId());
                    text += " " + strId + "/"
                            + std::to_string(pEvent->GetStatus()) + "@" + std::to_string(pEvent->GetPlayedOffset()) + ","
                            + std::to_string(pEvent->GetWrittenOffset()) + DumpEventValues(*pEvent);
                }
                text += "\n";
            }
        }
    }
    return text;
}

// A MIDI-only part of 4/4 bars, each with a measure of every track, and a
// second track after the first; answers the second track.
inline CMidiTrack* AddPartWithTrack(MidiOnlyDocument& doc, int nBars)
{
    CMidiPart* pPart = doc.midi.AddPart(doc.midi.GetPartCount());
    pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    for (int i = 0; i < nBars; ++i)
        pPart->AppendBar(TRUE);
    return pPart->GetTrack(1);
}

// Bars of the given meters and repeat counts appended to a part.
inline void AddBars(CMidiPart& part, const std::vector<std::pair<CMidiMeter, int>>& bars)
{
    for (const auto& [meter, nRepeat] : bars) {
        CMidiSystem* pBar = part.AppendBar(FALSE);
        pBar->SetTimeSignature(meter);
        pBar->SetRepeatCount(nRepeat);
    }
}

} // namespace tv::midi_test
