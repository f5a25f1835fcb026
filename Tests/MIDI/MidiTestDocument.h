#pragma once
// A document for the MIDI model's tests: it hands out object ids, keeps
// undo steps for the MIDI document it holds and records the hints the MIDI
// views would see.

#include "MIDI/Midi.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tv::midi_test {

class RecordingDocument : public CScoreDocument, public COperationDocument {
public:
    RecordingDocument() { midi.AttachDocument(this); }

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
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    // Hint numbers as sent; the record's code must match.
    std::vector<int> HintNumbers() const
    {
        std::vector<int> numbers;
        for (const auto& [nHint, nCode] : hints) {
            EXPECT_EQ(nHint, nCode);
            numbers.push_back(nHint);
        }
        return numbers;
    }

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

// Parts, bars, tracks, measures and events with their ids and offsets;
// note-offs without ids, since a note makes them anew.
inline std::string DumpModel(const CMidi& midi)
{
    std::string text = DumpBars(midi);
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
                    text += " " + (bNoteOff ? std::string("off") : "#" + std::to_string(pEvent->GetObjectId())) + "/"
                            + std::to_string(pEvent->GetStatus()) + "@" + std::to_string(pEvent->GetPlayedOffset()) + ","
                            + std::to_string(pEvent->GetWrittenOffset());
                }
                text += "\n";
            }
        }
    }
    return text;
}

// Undo and redo of the last step bring back the dumps before and after it.
inline void ExpectUndoRedo(RecordingDocument& doc, const std::string& strBefore,
                           std::string (*dump)(const CMidi&) = DumpBars)
{
    const std::string strAfter = dump(doc.midi);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(dump(doc.midi), strBefore);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(dump(doc.midi), strAfter);
}

// A MIDI-only part of 4/4 bars, each with a measure of every track, and a
// second track after the first; answers the second track.
inline CMidiTrack* AddPartWithTrack(RecordingDocument& doc, int nBars)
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
