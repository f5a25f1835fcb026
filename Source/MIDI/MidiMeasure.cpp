#include "MIDI/MidiMeasure.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiMetaEvent.h"
#include "Score/Measure.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

BOOL IsSustain(const CMidiTrackEvent& event)
{
    return event.GetStatus() == CMidiTrackEvent::statusControl && event.GetNumber() == CMidiTrackEvent::CONTROLLER_SUSTAIN;
}

int ControlValue(const CMidiTrackEvent& event)
{
    return static_cast<const CMidiControlEvent&>(event).GetValue();
}

// The rules both orders share after the offsets; bSustain adds the order of
// two sustain events by value.
BOOL ComesFirstAtSameOffset(const CMidiTrackEvent& a, const CMidiTrackEvent& b, BOOL bSustain)
{
    if (b.IsEndOfTrack())
        return TRUE;
    if (a.GetStatus() == CMidiTrackEvent::statusNoteOff)
        return b.GetStatus() != CMidiTrackEvent::statusNoteOff;
    if (a.GetStatus() == CMidiTrackEvent::statusProgram)
        return TRUE;
    if (bSustain && IsSustain(a) && IsSustain(b))
        return ControlValue(a) < ControlValue(b);
    return FALSE;
}

} // namespace

CMidiMeasure::CMidiMeasure(int nId) : CMidiRangeSelectionObject(nId) {}

CMidiMeasure::~CMidiMeasure()
{
    DeleteAllEvents(TRUE);
}

BOOL CMidiMeasure::PlayedBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    if (a.GetPlayedOffset() != b.GetPlayedOffset())
        return a.GetPlayedOffset() < b.GetPlayedOffset();
    return ComesFirstAtSameOffset(a, b, TRUE);
}

BOOL CMidiMeasure::WrittenBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    if (a.GetWrittenOffset() != b.GetWrittenOffset())
        return a.GetWrittenOffset() < b.GetWrittenOffset();
    return ComesFirstAtSameOffset(a, b, FALSE);
}

CMidiPart* CMidiMeasure::GetPart() const
{
    if (m_pTrack != nullptr && m_pTrack->GetPart() != nullptr)
        return m_pTrack->GetPart();
    return m_pBar != nullptr ? m_pBar->GetPart() : nullptr;
}

CMidiMeasure* CMidiMeasure::GetNext() const
{
    return m_pTrack != nullptr ? m_pTrack->GetMeasureAfter(this, 1) : nullptr;
}

CMidiMeasure* CMidiMeasure::GetPrev() const
{
    return m_pTrack != nullptr ? m_pTrack->GetMeasureAfter(this, -1) : nullptr;
}

CMeasure* CMidiMeasure::GetScoreMeasure() const
{
    return TagCast<CMeasure>(GetScorePartner());
}

int CMidiMeasure::GetLength() const
{
    return m_pBar != nullptr ? m_pBar->GetLength() : 0;
}

int CMidiMeasure::GetBeatTicks() const
{
    return m_pBar != nullptr ? m_pBar->GetBeatTicks() : 0;
}

int CMidiMeasure::GetStartTick() const
{
    return m_pBar != nullptr ? m_pBar->GetStartTick() : 0;
}

int CMidiMeasure::ScoreUnitsToTicks(std::int64_t nUnits) const
{
    const CMidiPart* pPart = GetPart();
    const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    const std::uint32_t nDivision = pMidi != nullptr ? static_cast<std::uint32_t>(pMidi->GetDivision()) : 0;
    // Unsigned 32-bit, as the stored values were computed.
    return static_cast<int>(static_cast<std::uint32_t>(nUnits) * nDivision * 8 / 344064u);
}

void CMidiMeasure::GetTimeSignature(CMidiMeter& meter) const
{
    if (m_pBar != nullptr)
        meter = m_pBar->GetMeter();
}

BOOL CMidiMeasure::HoldsEvent(const CMidiTrackEvent* pEvent) const
{
    return IndexOfEvent(pEvent) >= 0;
}

int CMidiMeasure::IndexOfEvent(const CMidiTrackEvent* pEvent) const
{
    for (int i = 0; i < GetEventCount(); ++i) {
        if (GetEvent(i) == pEvent)
            return i;
    }
    return -1;
}

CMidiTrackEvent* CMidiMeasure::AddEvent(std::unique_ptr<CMidiTrackEvent> pEvent)
{
    CMidiTrackEvent* pAdded = pEvent.get();
    if (pAdded == nullptr)
        return nullptr;
    if (!HoldsEvent(pAdded))
        m_events.push_back(std::move(pEvent));
    pAdded->Attach(this);
    return pAdded;
}

void CMidiMeasure::OnEventAttached(CMidiTrackEvent* pEvent)
{
    SortEvents();
    RegisterInstrument(*pEvent, TRUE);
    if (pEvent->IsEndOfTrack() && m_pTrack != nullptr)
        m_pTrack->AdoptEndOfTrack(static_cast<CMidiMetaEOT*>(pEvent));
}

std::unique_ptr<CMidiTrackEvent> CMidiMeasure::RemoveEvent(CMidiTrackEvent* pEvent, BOOL bDelete)
{
    if (pEvent == nullptr)
        return nullptr;
    if (pEvent->GetMeasure() == this) {
        std::unique_ptr<CMidiTrackEvent> pRemoved = pEvent->Detach(this, bDelete);
        if (bDelete)
            pRemoved.reset();
        return pRemoved;
    }
    return TakeDetachedEvent(pEvent);
}

std::unique_ptr<CMidiTrackEvent> CMidiMeasure::TakeDetachedEvent(CMidiTrackEvent* pEvent)
{
    const int nIndex = IndexOfEvent(pEvent);
    if (nIndex < 0)
        return nullptr;
    if (CMidiPart* pPart = GetPart(); pPart != nullptr && pPart->GetMidi() != nullptr)
        pPart->GetMidi()->OnEventLeaving(pEvent);
    std::unique_ptr<CMidiTrackEvent> pTaken = std::move(m_events[static_cast<size_t>(nIndex)]);
    m_events.erase(m_events.begin() + nIndex);
    RegisterInstrument(*pEvent, FALSE);
    return pTaken;
}

void CMidiMeasure::RegisterInstrument(const CMidiTrackEvent& event, BOOL bAdd)
{
    CMidiInstrument* pInstrument = event.GetInstrument();
    if (m_pTrack == nullptr || pInstrument == nullptr)
        return;
    const BOOL bNote = event.GetStatus() == CMidiTrackEvent::statusNoteOn;
    if (bAdd) {
        if (bNote)
            m_pTrack->AddNoteUse(pInstrument);
        else
            m_pTrack->AddEventUse(pInstrument);
    } else {
        if (bNote)
            m_pTrack->RemoveNoteUse(pInstrument);
        else
            m_pTrack->RemoveEventUse(pInstrument);
    }
}

void CMidiMeasure::ReinsertEvent(CMidiTrackEvent* pEvent, CMidiTrackEvent* pAfter)
{
    while (pEvent != nullptr) {
        const int nIndex = IndexOfEvent(pEvent);
        if (nIndex < 0)
            return;
        std::unique_ptr<CMidiTrackEvent> pOwned = std::move(m_events[static_cast<size_t>(nIndex)]);
        m_events.erase(m_events.begin() + nIndex);
        const int nAfter = pAfter != nullptr ? IndexOfEvent(pAfter) : -1;
        if ((pAfter != nullptr && nAfter < 0) || m_events.empty()) {
            m_events.push_back(std::move(pOwned));
        } else {
            size_t nAt = static_cast<size_t>(nAfter + 1);
            while (nAt < m_events.size() && PlayedBefore(*m_events[nAt], *pEvent))
                ++nAt;
            m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(nAt), std::move(pOwned));
        }
        // A note-on never follows its note-off.
        CMidiTrackEvent* pEnd = pEvent->HasDuration() ? static_cast<CMidiDurationEvent*>(pEvent)->GetEndEvent() : nullptr;
        pAfter = pEvent;
        pEvent = pEnd;
    }
}

template <typename Less>
void CMidiMeasure::StableSort(Less less)
{
    // Insertion keeps the list order of events that no rule separates, also
    // where the rules claim both orders (two program changes at one offset).
    for (size_t i = 1; i < m_events.size(); ++i) {
        size_t j = i;
        while (j > 0 && less(*m_events[i], *m_events[j - 1]) && !less(*m_events[j - 1], *m_events[i]))
            --j;
        if (j != i) {
            std::unique_ptr<CMidiTrackEvent> pMoved = std::move(m_events[i]);
            m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
            m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(j), std::move(pMoved));
        }
    }
}

void CMidiMeasure::SortEvents()
{
    StableSort(&CMidiMeasure::PlayedBefore);
}

void CMidiMeasure::SortEventsByWrittenTime()
{
    StableSort(&CMidiMeasure::WrittenBefore);
}

void CMidiMeasure::SortEventsBy(int nKind)
{
    if (nKind == CMidiTrackEvent::timeWritten)
        SortEventsByWrittenTime();
    else
        SortEvents();
}

void CMidiMeasure::DeleteAllEvents(BOOL bDelete)
{
    while (!m_events.empty()) {
        // Whatever the flag, nobody else holds the events once they leave.
        std::unique_ptr<CMidiTrackEvent> pTaken = RemoveEvent(m_events.front().get(), bDelete);
        pTaken.reset();
    }
}

CMidiTrackEvent* CMidiMeasure::CreateEvent(COperationManager* pManager, int nId, int nOffset, int nStatus, int nType)
{
    if (tv::IsRecording(pManager)) {
        pManager->RecordOperation(std::make_unique<COpMidiEventIns>(this, nId, nOffset, nStatus, nType));
        return FindEventById(nId);
    }
    std::unique_ptr<CMidiTrackEvent> pEvent = CreateMidiEvent(nId, nStatus, nType);
    if (pEvent == nullptr)
        return nullptr;
    pEvent->SetOffsets(nOffset, nOffset);
    return AddEvent(std::move(pEvent));
}

void CMidiMeasure::RegisterInstruments()
{
    for (const auto& pEvent : m_events)
        RegisterInstrument(*pEvent, TRUE);
}

void CMidiMeasure::UnregisterInstruments()
{
    for (const auto& pEvent : m_events)
        RegisterInstrument(*pEvent, FALSE);
}

void CMidiMeasure::UnsyncEvents()
{
    for (const auto& pEvent : m_events)
        pEvent->UnlinkSync();
}

CMidiTrackEvent* CMidiMeasure::FindEventById(int nId) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetObjectId() == nId)
            return pEvent.get();
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindNoteAt(int nOffset, int nKey) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn && pEvent->GetPlayedOffset() == nOffset
            && static_cast<const CMidiNote&>(*pEvent).GetKey() == nKey)
            return pEvent.get();
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::GetNextEvent(const CMidiTrackEvent* pAfter) const
{
    if (pAfter == nullptr)
        return m_events.empty() ? nullptr : m_events.front().get();
    const int nIndex = IndexOfEvent(pAfter);
    return nIndex >= 0 && nIndex + 1 < GetEventCount() ? GetEvent(nIndex + 1) : nullptr;
}

CMidiTrackEvent* CMidiMeasure::GetPrevEvent(const CMidiTrackEvent* pBefore) const
{
    if (pBefore == nullptr)
        return m_events.empty() ? nullptr : m_events.back().get();
    const int nIndex = IndexOfEvent(pBefore);
    return nIndex > 0 ? GetEvent(nIndex - 1) : nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindNextOfKind(const CMidiTrackEvent* pAfter, int nStatus, int nNumber) const
{
    for (CMidiTrackEvent* pEvent = GetNextEvent(pAfter); pEvent != nullptr; pEvent = GetNextEvent(pEvent)) {
        if (pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            return pEvent;
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindPrevOfKind(const CMidiTrackEvent* pBefore, int nStatus, int nNumber) const
{
    for (CMidiTrackEvent* pEvent = GetPrevEvent(pBefore); pEvent != nullptr; pEvent = GetPrevEvent(pEvent)) {
        if (pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            return pEvent;
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindOfKindAtOrAfter(int nOffset, int nStatus, int nNumber) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetPlayedOffset() >= nOffset && pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            return pEvent.get();
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindLastOfKindBefore(int nOffset, int nStatus, int nNumber) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetPlayedOffset() >= nOffset)
            break;
        if (pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            pFound = pEvent.get();
    }
    return pFound;
}

CMidiTrackEvent* CMidiMeasure::FindFirstAtOrAfter(int nOffset, int nKind) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetOffset(nKind) >= nOffset)
            return pEvent.get();
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindLastBefore(int nOffset, int nKind) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetOffset(nKind) >= nOffset)
            break;
        pFound = pEvent.get();
    }
    return pFound;
}

} // namespace tv
