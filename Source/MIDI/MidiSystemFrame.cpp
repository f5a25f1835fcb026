// CMidiSystem: the bar's time-signature, tempo and key-signature events.
#include "MIDI/MidiSystem.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/System.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

namespace {

CMidiTrack* TrackOfBarIndex(const CMidiPart* pPart, int nIndex)
{
    // The range matches the slots the constructor lays out, one for each track the part counts
    // this way.
    return pPart != nullptr && nIndex >= 0 && nIndex < pPart->GetTrackCount(FALSE) ? pPart->GetTrack(nIndex) : nullptr;
}

} // namespace

CMidiTimeSignature* CMidiSystem::GetTimeSignatureEvent() const
{
    const CMidiMeasure* pFirst = GetFirstMeasure();
    // The check by kind answers null without a search when the measure has no such event.
    if (pFirst == nullptr
        || !pFirst->HoldsKind(CMidiTrack::KindKey(CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_TIME_SIGNATURE)))
        return nullptr;
    return EventCast<CMidiTimeSignature>(
        pFirst->FindNextOfKind(nullptr, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_TIME_SIGNATURE));
}

BOOL CMidiSystem::NeedsTimeSignatureEvent() const
{
    const CMidiSystem* pPrev = GetPrev();
    // The whole meter is compared, clocks and 32nds included. A 3/4 bar after an equal 3/4 bar
    // needs no event; after a 4/4 bar it does.
    return GetFirstMeasure() != nullptr && GetTimeSignatureEvent() == nullptr
           && (pPrev == nullptr || !(pPrev->GetMeter() == m_meter));
}

void CMidiSystem::SetMeter(COperationManager* pManager, int nNumerator, int nDenominator)
{
    // The same fraction without an event still goes on, so that the missing event can be made.
    if (nNumerator == m_meter.nNumerator && nDenominator == m_meter.nDenominator && GetTimeSignatureEvent() != nullptr)
        return;
    SetMeterFull(pManager, CMidiMeter{nNumerator, nDenominator, m_meter.nClocks, m_meter.nThirtySeconds});
}

CMidiTimeSignature* CMidiSystem::SetMeterFull(COperationManager* pManager, const CMidiMeter& meter)
{
    if (meter == m_meter && GetTimeSignatureEvent() != nullptr)
        return GetTimeSignatureEvent();
    if (meter.nDenominator < 1)
        return GetTimeSignatureEvent();
    // A linked score system makes the change itself and receives only numerator and denominator.
    // The event is looked up again afterwards, since the change may have created or replaced it.
    if (CSystem* pSystem = GetScoreSystem()) {
        pSystem->SetTimeSignature(pManager, meter.nNumerator, meter.nDenominator);
        return GetTimeSignatureEvent();
    }
    // The event where the meter begins is recorded first, so that undo
    // takes it away again after the meter went back.
    const CMidiSystem* pPrev = GetPrev();
    CMidiMeasure* pFirst = GetFirstMeasure();
    // The bar before is compared with the new meter, not with the stored one, which is still the
    // old; NeedsTimeSignatureEvent would test the wrong value at this point.
    if (IsRecording(pManager) && pFirst != nullptr && GetTimeSignatureEvent() == nullptr
        && (pPrev == nullptr || !(pPrev->GetMeter() == meter)))
        pFirst->CreateEvent(pManager, pManager->NextObjectId(), 0, CMidiTrackEvent::statusMeta,
                            CMidiMetaEvent::META_TIME_SIGNATURE);
    COpMidiTimeSignatureChg::Change(pManager, this, meter);
    return GetTimeSignatureEvent();
}

void CMidiSystem::SetTempo(COperationManager* pManager, int nMicroseconds)
{
    CMidi* pMidi = GetMidi();
    // Asking one tick after the start lets a tempo that stands exactly on the bar's start count as
    // in effect. The event found may belong to an earlier bar, and it is then changed there.
    auto* pTempo = pMidi != nullptr ? EventCast<CMidiTempo>(pMidi->FindTempoAt(m_nStartTick + 1)) : nullptr;
    if (pTempo == nullptr)
        CMidiTempo::Insert(pManager, GetFirstMeasure(), 0, nMicroseconds);
    else if (pTempo->GetMicrosecondsPerQuarter() != nMicroseconds)
        pTempo->ChangeTempo(pManager, nMicroseconds);
}

CMidiMetaKeySignature* CMidiSystem::GetKeySignature(int nTrackIndex) const
{
    const CMidiTrack* pTrack = TrackOfBarIndex(m_pPart, nTrackIndex);
    if (pTrack == nullptr)
        return nullptr;
    // The search runs up to the bar's end over the whole track, so the key returned may stand in
    // an earlier bar. Callers that change or remove it must compare its bar with this one.
    if (auto* pBefore = EventCast<CMidiMetaKeySignature>(
            pTrack->FindEventBefore(GetEndTick(), CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_KEY_SIGNATURE)))
        return pBefore;
    const CMidiMeasure* pMeasure = GetMeasureOfTrack(pTrack);
    return pMeasure != nullptr ? EventCast<CMidiMetaKeySignature>(pMeasure->FindNextOfKind(
                                     nullptr, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_KEY_SIGNATURE))
                               : nullptr;
}

CMidiMetaKeySignature* CMidiSystem::GetAnyKeySignature() const
{
    for (int i = 0; i < GetMeasureCount(); ++i) {
        if (CMidiMetaKeySignature* pKey = GetKeySignature(i))
            return pKey;
    }
    return nullptr;
}

void CMidiSystem::SetKeySignature(int nTrackIndex, int nKey, int nMode)
{
    CMidiMetaKeySignature* pKey = GetKeySignature(nTrackIndex);
    if (pKey != nullptr && pKey->GetKey() == nKey && pKey->GetMode() == nMode)
        return;
    const CMidiSystem* pPrev = GetPrev();
    const CMidiMetaKeySignature* pBefore = pPrev != nullptr ? pPrev->GetKeySignature(nTrackIndex) : nullptr;
    if (pKey != nullptr) {
        // Differing from the previous bar's key event means that this one came in after that bar.
        // If the previous key is already the wanted one, dropping this event is enough: with key 2
        // before and -1 here, setting 2 removes the -1.
        if (pBefore != nullptr && pBefore != pKey && pBefore->GetKey() == nKey && pBefore->GetMode() == nMode) {
            pKey->GetMeasure()->RemoveEvent(pKey, TRUE);
            return;
        }
        // An event of this bar is changed in place. One inherited from an earlier bar is left
        // alone, or that bar's key would change too, and a new event is made below.
        if (pKey->GetMeasure() != nullptr && pKey->GetMeasure()->GetBar() == this) {
            pKey->SetKey(nKey);
            pKey->SetMode(nMode);
            return;
        }
    }
    const CMidiTrack* pTrack = TrackOfBarIndex(m_pPart, nTrackIndex);
    CMidiMeasure* pMeasure = GetMeasureOfTrack(pTrack);
    if (pMeasure == nullptr)
        return;
    CMidi* pMidi = GetMidi();
    auto pNew = std::make_unique<CMidiMetaKeySignature>(pMidi != nullptr ? pMidi->NextObjectId() : 0);
    pNew->SetKey(nKey);
    pNew->SetMode(nMode);
    CMidiTrackEvent* pAdded = pMeasure->AddEvent(std::move(pNew));
    pMeasure->ReinsertEvent(pAdded, nullptr);
}

void CMidiSystem::RemoveKeySignature(int nTrackIndex)
{
    CMidiMetaKeySignature* pKey = GetKeySignature(nTrackIndex);
    // A key inherited from an earlier bar stays, because removing it would alter the bars before
    // this one.
    if (pKey != nullptr && pKey->GetMeasure() != nullptr && pKey->GetMeasure()->GetBar() == this)
        pKey->GetMeasure()->RemoveEvent(pKey, TRUE);
}

void CMidiSystem::ChangeKeySignature(COperationManager* pManager, int nKey, int nMode)
{
    for (int i = 0; i < GetMeasureCount(); ++i) {
        // Empty slots are passed over; the measures do the recording.
        if (CMidiMeasure* pMeasure = GetMeasure(i))
            pMeasure->SetKeySignature(pManager, nKey, nMode);
    }
}

} // namespace tv
