/*
 * Slows the tempo over the played span of a fermata and sets it back at the end, with two tempo
 * events on the first track of the chunk's bar. Render works out the slowed bpm and the span, then
 * has PlaceTempo find or make the event at either end; with no bpm to play it deletes both. Base
 * tempos are looked up past events made by fermatas, so rendering again does not slow an already
 * slowed tempo. OnEventDeleted empties a slot whose event goes away, so that no later rendering
 * uses it.
 */
#include "MIDI/MidiFermata.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"

#include <algorithm>
#include <memory>

namespace tv {

namespace {

CMidiMeasure* FirstMeasureOfBar(const CMidiMeasure* pMeasure)
{
    return pMeasure != nullptr && pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetFirstMeasure() : nullptr;
}

int TempoOrFirst(const CMidiTempo* pTempo, const CMidiTrack& track)
{
    if (pTempo != nullptr)
        return pTempo->GetMicrosecondsPerQuarter();
    const CMidi* pMidi = track.GetMidi();
    return pMidi != nullptr ? pMidi->GetFirstTempoMicroseconds() : CMidiTempo::DEFAULT_MICROSECONDS;
}

} // namespace

CMidiFermata::~CMidiFermata()
{
    // SetChunk deletes the events only when the chunk changes, so a group that is already unbound
    // needs this call of its own.
    DeleteTempoEvents();
    SetChunk(nullptr);
}

CMidiMeasure* CMidiFermata::GetChunkMeasure() const
{
    const CMeasure* pMeasure = m_pChunk != nullptr ? m_pChunk->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr;
}

void CMidiFermata::CollectMeasures(std::vector<CMidiMeasure*>& measures) const
{
    measures.clear();
    CMidiMeasure* pMeasure = GetChunkMeasure();
    if (pMeasure == nullptr)
        return;
    measures.push_back(pMeasure);
    CMidiMeasure* pFirst = FirstMeasureOfBar(pMeasure);
    // A chunk on the bar's first track has one measure for both roles, which must not be listed
    // twice.
    if (pFirst != nullptr && pFirst != pMeasure)
        measures.push_back(pFirst);
}

void CMidiFermata::SetChunk(const CDurationChunk* pChunk)
{
    if (pChunk != m_pChunk) {
        DeleteTempoEvents();
        // While no chunk is bound CollectMeasures gives an empty list, so the old chunk's measures
        // are no longer claimed when the stale ones are dropped.
        m_pChunk = nullptr;
        DropStaleMeasures();
        m_pChunk = pChunk;
        // Calls the base version: this class's Relink would also attach the head notes, which
        // happens below for an unchanged chunk as well.
        CMidiNoteGroup::Relink();
    }
    AttachHeadNotes(m_pChunk);
}

void CMidiFermata::Relink()
{
    CMidiNoteGroup::Relink();
    AttachHeadNotes(m_pChunk);
}

void CMidiFermata::InvalidateMeasures()
{
    if (CMidiMeasure* pMeasure = GetChunkMeasure())
        pMeasure->Invalidate(FALSE);
}

int CMidiFermata::GetStartTime() const
{
    const CMidiMeasure* pMeasure = GetChunkMeasure();
    if (pMeasure == nullptr)
        return 0;
    return pMeasure->GetStartTick() + pMeasure->ScoreUnitsToTicks(m_pChunk->GetTimePosition());
}

int CMidiFermata::GetEndTime() const
{
    const CMidiMeasure* pFirst = FirstMeasureOfBar(GetChunkMeasure());
    if (pFirst == nullptr)
        return 0;
    int nOnset = 0;
    const int nLength = GetPlayedTicks(*m_pChunk, *pFirst, nOnset);
    return pFirst->GetStartTick() + nOnset + nLength;
}

int CMidiFermata::GetSlowBpm() const
{
    const CMidiMeasure* pFirst = FirstMeasureOfBar(GetChunkMeasure());
    const int nPercent = m_pChunk != nullptr ? m_pChunk->GetFermataTempo() : 0;
    if (pFirst == nullptr || pFirst->GetTrack() == nullptr || m_pChunk->GetFermata() == 0 || nPercent <= 0)
        return 0;
    int nOnset = 0;
    if (GetPlayedTicks(*m_pChunk, *pFirst, nOnset) <= 0)
        return 0;
    const CMidiTrack& track = *pFirst->GetTrack();
    const int nBase = TempoOrFirst(FindBaseTempo(track, pFirst->GetStartTick() + nOnset), track);
    // A base of 120 bpm at 33 percent gives 39.6, rounded to 40. The floor of 1 matters because 0
    // means that no fermata plays.
    return std::max(static_cast<int>(CMidiTempo::Convert(nBase) * nPercent / 100.0 + 0.5), 1);
}

const CMidiTempo* CMidiFermata::FindBaseTempo(const CMidiTrack& track, int nTick)
{
    // One tick more, so that an event exactly at nTick is found too.
    const CMidiTrackEvent* pEvent =
        track.FindEventBefore(nTick + 1, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO);
    // With a base of 120 at 50 percent the fermata's own event says 60; taken as the base next
    // time, it would give 30.
    while (pEvent != nullptr && pEvent->GetNoteGroup() != nullptr && pEvent->GetNoteGroup()->GetKind() == kindFermata)
        pEvent = track.FindPrevEvent(pEvent, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO);
    return EventCast<CMidiTempo>(pEvent);
}

void CMidiFermata::Render(CMidiMeasure* /*pMeasure*/)
{
    const int nSlowBpm = GetSlowBpm();
    if (nSlowBpm <= 0) {
        DeleteTempoEvents();
        return;
    }
    // A positive bpm has already proved the chunk, the bar, its track and a played length above 0,
    // so none is tested again.
    CMidiMeasure* pFirst = FirstMeasureOfBar(GetChunkMeasure());
    CMidiTrack& track = *pFirst->GetTrack();
    int nOnset = 0;
    const int nLength = GetPlayedTicks(*m_pChunk, *pFirst, nOnset);
    const int nStart = pFirst->GetStartTick() + nOnset;
    const int nEnd = nStart + nLength;
    const CMidiTempo* pBase = FindBaseTempo(track, nStart);
    // Looked up at the end, so a tempo change inside the fermata is the one that comes back.
    const CMidiTempo* pRestore = FindBaseTempo(track, nEnd);
    int nRestore = TempoOrFirst(pRestore != nullptr ? pRestore : pBase, track);

    // A longer fermata of another staff over this one's end keeps the
    // tempo slow: the one ending last wins, the first found on a tie.
    const CMidiFermata* pWinner = nullptr;
    if (const CMidiMeasure* pAtEnd = track.GetMeasureAt(nEnd, TRUE)) {
        for (int i = 0; i < pAtEnd->GetNoteGroupCount(); ++i) {
            const CMidiNoteGroup* pGroup = pAtEnd->GetNoteGroup(i);
            if (pGroup == this || pGroup->GetKind() != kindFermata)
                continue;
            const auto* pOther = static_cast<const CMidiFermata*>(pGroup);
            // For an end at 480, a fermata from 240 to 960 counts; one that starts at 480 or ends
            // at 480 does not.
            if (pOther->GetStartTime() >= nEnd || pOther->GetEndTime() <= nEnd)
                continue;
            if (pWinner == nullptr || pOther->GetEndTime() > pWinner->GetEndTime())
                pWinner = pOther;
        }
    }
    if (pWinner != nullptr) {
        const int nOtherBpm = pWinner->GetSlowBpm();
        // Only a slower tempo replaces the restored one: 40 bpm becomes 60000000 / 40 = 1500000
        // microseconds, and very low values stop at the maximum.
        if (nOtherBpm > 0 && nOtherBpm < CMidiTempo::Convert(nRestore))
            nRestore = std::min(60000000 / nOtherBpm, CMidiTempo::MAX_MICROSECONDS);
    }
    if (CMidiTempo* pSlowDown = PlaceTempo(track, nStart, m_pSlowDown, FALSE))
        pSlowDown->SetBpm(nSlowBpm);
    if (CMidiTempo* pBack = PlaceTempo(track, nEnd, m_pRestore, TRUE))
        pBack->SetMicrosecondsPerQuarter(nRestore);
}

CMidiTempo* CMidiFermata::PlaceTempo(CMidiTrack& track, int nTick, CMidiTempo*& pSlot, BOOL bAtBarEnd)
{
    CMidiMeasure* pMeasure = track.GetMeasureAt(nTick, bAtBarEnd);
    CMidiTempo* pLastAtTick = nullptr;
    if (pMeasure != nullptr) {
        const int nOffset = nTick - pMeasure->GetStartTick();
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            auto* pTempo = EventCast<CMidiTempo>(pMeasure->GetEvent(i));
            if (pTempo == nullptr || pTempo->GetPlayedOffset() != nOffset)
                continue;
            if (pTempo == pSlot)
                return pTempo;
            pLastAtTick = pTempo;
        }
    }
    // Another group's event at the tick takes this tempo.
    if (pLastAtTick != nullptr && pLastAtTick->GetNoteGroup() != nullptr) {
        // The slot is emptied before its event is deleted. The event returned stays with the other
        // group, and the caller just sets its tempo.
        CMidiTempo* pOwn = pSlot;
        pSlot = nullptr;
        if (pOwn != nullptr) {
            m_bClearing = TRUE;
            DeleteProducedEvent(pOwn);
            m_bClearing = FALSE;
        }
        return pLastAtTick;
    }
    if (pSlot == nullptr) {
        CMidi* pMidi = track.GetMidi();
        auto pNew = std::make_unique<CMidiTempo>(pMidi != nullptr ? pMidi->NextObjectId() : 0);
        // Kept because pNew is empty once the event has moved into pEvent.
        CMidiTempo* pMade = pNew.get();
        std::unique_ptr<CMidiTrackEvent> pEvent = std::move(pNew);
        if (!track.PlaceNewEvent(pEvent, nTick, bAtBarEnd))
            return nullptr;
        pSlot = pMade;
    }
    // The group mark is what makes FindBaseTempo skip this event.
    pSlot->SetNoteGroup(this);
    track.PlaceEvent(pSlot, nTick, bAtBarEnd);
    return pSlot;
}

void CMidiFermata::OnEventDeleted(CMidiTrackEvent* pEvent)
{
    // Whoever sets the flag has emptied the slot itself before deleting the event.
    if (m_bClearing)
        return;
    if (pEvent == m_pSlowDown)
        m_pSlowDown = nullptr;
    if (pEvent == m_pRestore)
        m_pRestore = nullptr;
}

void CMidiFermata::DeleteTempoEvents()
{
    m_bClearing = TRUE;
    for (CMidiTempo** ppSlot : {&m_pSlowDown, &m_pRestore}) {
        CMidiTempo* pEvent = *ppSlot;
        *ppSlot = nullptr;
        if (pEvent != nullptr)
            DeleteProducedEvent(pEvent);
    }
    m_bClearing = FALSE;
}

} // namespace tv
