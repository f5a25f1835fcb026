#pragma once
// A treble staff beside a MIDI part, for the tests of how note groups
// render: stems placed at ticks (120 a quarter, 480 a bar) whose heads get
// MIDI notes at the same ticks with the lengths and velocities a test
// asks for, so that a group bound to the notation renders notes the test
// then reads back. Steps count from the bottom line: -2 C4, 0 E4, 2 G4.
// The score-to-MIDI switch stays off, so the chunks convert nothing.

#include "../Score/MidiShadow.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/ClefChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tv::midi_test {

class NoteGroupBench {
public:
    static constexpr int QUARTER_TICKS = 120;
    static constexpr int BAR_TICKS = 480;

    explicit NoteGroupBench(int nBars = 2) : grid(1, nBars), shadow(grid, 1, nBars)
    {
        // The bench makes the MIDI notes itself; a whole build run before
        // would otherwise convert every head as it is made.
        DisableScoreMidiSync();
        for (int k = 0; k < nBars; ++k)
            grid.System(k)->SyncWith(Bar(k)->GetBar());
        InsertClefDirectly(grid.Measure(0, 0), 0, 90);
        grid.Staff(0)->ChainClefs();
        for (int k = 0; k < nBars; ++k)
            grid.Measure(0, k)->ResolveClefs();
    }

    CMidi& Midi() { return shadow.doc.midi; }
    CMidiTrack* Track() const { return Bar(0)->GetTrack(); }
    CMidiTrack* FirstTrack() const { return Bar(0)->GetPart()->GetTrack(0); }
    CMidiMeasure* Bar(int nBar) const { return grid.Measure(0, nBar)->GetMidiMeasure(); }

    // A stem of the note value at the tick of the bar, with a head per
    // step whose MIDI note lasts nLength ticks at the velocity.
    CStemChunk* Stem(int nBar, int nTick, std::initializer_list<int> steps, int nLength = QUARTER_TICKS,
                     int nVelocity = 80, int nValue = scoretest::QUARTER)
    {
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, nBar), 0x100 + nTick * 16, m_nNextId++, {nValue});
        pEvent->SetTime(static_cast<DWORD>((nTick * 43008 + QUARTER_TICKS - 1) / QUARTER_TICKS));
        auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
        for (int nStep : steps) {
            CNoteChunk* pHead = scoretest::AddHead(pEvent, 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
            pHead->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, nVelocity);
            auto pNote = std::make_unique<CMidiNote>(Midi().NextObjectId(), pHead->GetMidiKey(TRUE), nVelocity, nTick,
                                                     nLength);
            static_cast<CMidiNote*>(Bar(nBar)->AddEvent(std::move(pNote)))->SyncWithChunk(pHead);
        }
        return pStem;
    }
    // Every bar takes the meter n/4.
    void SetQuarters(int nQuarters)
    {
        for (int k = 0; k < Track()->GetMeasureCount(); ++k)
            Bar(k)->GetBar()->SetMeterValues(CMidiMeter{nQuarters, 4, 24, 8});
    }
    // The tempo events of the first track as "tick:microseconds".
    std::string Tempos() const
    {
        std::string text;
        const CMidiTrack* pFirst = FirstTrack();
        for (const CMidiTrackEvent* pEvent = pFirst->FindNextEvent(nullptr, CMidiTrackEvent::statusMeta,
                                                                   CMidiTrackEvent::META_TEMPO);
             pEvent != nullptr;
             pEvent = pFirst->FindNextEvent(pEvent, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO))
            text += (text.empty() ? "" : " ") + std::to_string(pEvent->GetAbsoluteTime()) + ":"
                    + std::to_string(EventCast<CMidiTempo>(pEvent)->GetMicrosecondsPerQuarter());
        return text;
    }
    // A MIDI note without notation.
    CMidiNote* Note(int nBar, int nTick, int nKey, int nLength = QUARTER_TICKS, int nVelocity = 80)
    {
        auto pNote = std::make_unique<CMidiNote>(Midi().NextObjectId(), nKey, nVelocity, nTick, nLength);
        return static_cast<CMidiNote*>(Bar(nBar)->AddEvent(std::move(pNote)));
    }
    static CMidiNote* NoteOf(const CStemChunk* pStem, int nHead = 0) { return pStem->GetHead(nHead)->GetMidiNote(); }

    // The notes of the track in time order as "tick:key+length", with
    // "~" before a piece tied from the note before it.
    std::string Notes() const
    {
        std::string text;
        for (int k = 0; k < Track()->GetMeasureCount(); ++k) {
            const CMidiMeasure* pMeasure = Track()->GetMeasureByIndex(k);
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
                if (pNote == nullptr)
                    continue;
                if (!text.empty())
                    text += " ";
                text += (pNote->GetPrevPiece() != nullptr ? "~" : "") + std::to_string(pNote->GetAbsoluteTime()) + ":"
                        + std::to_string(pNote->GetKey()) + "+" + std::to_string(pNote->GetPlayedDuration());
            }
        }
        return text;
    }

    scoretest::TestGrid grid;
    scoretest::MidiShadow shadow;

private:
    int m_nNextId = 500;
};

} // namespace tv::midi_test
