/*
 * Keeps one controller event in step with the velocities of a chord. SetChunk binds the chord,
 * registers the group with the measures concerned and attaches the chord's notes; Render then
 * creates, moves or deletes the event according to what GetControllerValue finds. m_pEvent is a
 * plain pointer to an event handed to the measure, so OnEventDeleted must clear it when the event
 * goes by another way.
 */
#include "MIDI/MidiVelocityAsMod.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"

namespace tv {

CMidiVelocityAsMod::~CMidiVelocityAsMod()
{
    DeleteControllerEvent();
    SetChunk(nullptr);
}

CMidiMeasure* CMidiVelocityAsMod::GetChunkMeasure() const
{
    const CMeasure* pMeasure = m_pChunk != nullptr ? m_pChunk->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr;
}

std::vector<CMidiMeasure*> CMidiVelocityAsMod::GetChunkMeasures() const
{
    std::vector<CMidiMeasure*> measures;
    CMidiMeasure* pMeasure = GetChunkMeasure();
    // A chunk that is unbound or has no MIDI measure gives an empty list, so callers simply
    // register nothing.
    if (pMeasure == nullptr)
        return measures;
    measures.push_back(pMeasure);
    CMidiMeasure* pFirst = pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetFirstMeasure() : nullptr;
    // On the first track both are the same measure, which must not be listed twice.
    if (pFirst != nullptr && pFirst != pMeasure)
        measures.push_back(pFirst);
    return measures;
}

void CMidiVelocityAsMod::SetChunk(const CDurationChunk* pChunk)
{
    if (pChunk != m_pChunk) {
        DeleteControllerEvent();
        // GetChunkMeasures reads m_pChunk, so the old measures must be unregistered before the
        // pointer changes and the new ones registered after.
        for (CMidiMeasure* pMeasure : GetChunkMeasures())
            UnregisterMeasure(pMeasure);
        m_pChunk = pChunk;
        for (CMidiMeasure* pMeasure : GetChunkMeasures())
            RegisterMeasure(pMeasure);
    }
    // Runs for an unchanged chunk too, so setting the same chord again picks up its current notes.
    AttachHeadNotes(m_pChunk);
}

void CMidiVelocityAsMod::Relink()
{
    CMidiNoteGroup::Relink();
    AttachHeadNotes(m_pChunk);
}

int CMidiVelocityAsMod::GetControllerValue() const
{
    constexpr int MAX_VALUE = 0x3FFF;
    constexpr int VELOCITY_RANGE = 128;
    if (m_pChunk == nullptr)
        return -1;
    int nSum = 0;
    int nCount = 0;
    for (const CMidiNote* pNote : CollectHeadNotes(*m_pChunk)) {
        nSum += pNote->GetVelocity();
        ++nCount;
    }
    if (nCount == 0)
        return -1;
    // The mean is cut to an integer before scaling: velocities 80 and 101 give 90, and 90 x 16383
    // / 128 gives 11519. A velocity of 127 gives 16255, so the full 0x3FFF is not reached.
    return nSum / nCount * MAX_VALUE / VELOCITY_RANGE;
}

void CMidiVelocityAsMod::Render(CMidiMeasure* /*pMeasure*/)
{
    CMidiMeasure* pMeasure = GetChunkMeasure();
    const std::vector<CMidiNote*> notes =
        m_pChunk != nullptr && m_pChunk->HasHeads() ? CollectHeadNotes(*m_pChunk) : std::vector<CMidiNote*>();
    const int nValue = GetControllerValue();
    // A chord that has lost its measure, track or notes also loses its event, so no stale value
    // keeps sounding.
    if (pMeasure == nullptr || pMeasure->GetTrack() == nullptr || notes.empty() || nValue < 0) {
        DeleteControllerEvent();
        return;
    }
    int nOnset = 0;
    GetPlayedTicks(*m_pChunk, *pMeasure, nOnset);
    const int nTick = pMeasure->GetStartTick() + nOnset;
    // The event is made once; later renders move and update the same one. The constructor's value
    // 0 is a placeholder until SetValue below.
    if (m_pEvent == nullptr) {
        CMidi* pMidi = pMeasure->GetTrack()->GetMidi();
        auto pNew = std::make_unique<CMidiControlEvent>(pMidi != nullptr ? pMidi->NextObjectId() : 0, CONTROLLER, 0);
        pNew->SetOffsets(nOnset, nOnset);
        pNew->SetInstrument(notes.front()->GetInstrument());
        // Ownership passes to AddEvent, and the cast relies on getting back the event just passed
        // in.
        m_pEvent = static_cast<CMidiControlEvent*>(pMeasure->AddEvent(std::move(pNew)));
    }
    m_pEvent->SetNoteGroup(this);
    // Runs for a new event and an old one alike, so an event whose chord has moved follows it to
    // the new onset.
    pMeasure->GetTrack()->PlaceEvent(m_pEvent, nTick, FALSE);
    m_pEvent->SetController(CONTROLLER);
    m_pEvent->SetInstrument(notes.front()->GetInstrument());
    m_pEvent->SetValue(nValue);
}

void CMidiVelocityAsMod::OnEventDeleted(CMidiTrackEvent* pEvent)
{
    // With the pointer cleared, the next render makes a new event instead of using a deleted one.
    if (!m_bClearing && pEvent == m_pEvent)
        m_pEvent = nullptr;
}

void CMidiVelocityAsMod::DeleteControllerEvent()
{
    CMidiControlEvent* pEvent = m_pEvent;
    if (pEvent == nullptr)
        return;
    // The flag and the cleared pointer are both set before the deletion, so a call of
    // OnEventDeleted during it changes nothing.
    m_bClearing = TRUE;
    m_pEvent = nullptr;
    DeleteProducedEvent(pEvent);
    m_bClearing = FALSE;
}

} // namespace tv
