#include "MIDI/MidiNote.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>

namespace tv {

CMidiDurationEvent::~CMidiDurationEvent()
{
    if (m_pEndEvent != nullptr && m_pEndEvent->m_pStartEvent == this)
        DeleteEndEvent();
}

BOOL CMidiDurationEvent::SetPlayedOffset(int nOffset)
{
    if (nOffset == GetPlayedOffset())
        return TRUE;
    CMidiTrackEvent::SetPlayedOffset(nOffset);
    UpdateEndEvent();
    PlaceEndEvent();
    return TRUE;
}

BOOL CMidiDurationEvent::SetWrittenOffset(int nOffset)
{
    if (nOffset == GetWrittenOffset())
        return TRUE;
    CMidiTrackEvent::SetWrittenOffset(nOffset);
    if (m_pEndEvent != nullptr)
        m_pEndEvent->SetWrittenOffset(nOffset + m_nWrittenDuration);
    return TRUE;
}

BOOL CMidiDurationEvent::Attach(CMidiMeasure* pMeasure)
{
    if (!CMidiEvent::Attach(pMeasure))
        return FALSE;
    UpdateEndEvent();
    return TRUE;
}

std::unique_ptr<CMidiTrackEvent> CMidiDurationEvent::Detach(CMidiMeasure* pMeasure, BOOL bDelete)
{
    std::unique_ptr<CMidiTrackEvent> pDetached = CMidiEvent::Detach(pMeasure, bDelete);
    if (pDetached != nullptr && !bDelete)
        UpdateEndEvent();
    return pDetached;
}

void CMidiDurationEvent::UpdateEndEvent()
{
    if (GetMeasure() == nullptr || m_nPlayedDuration < 0) {
        DeleteEndEvent();
        return;
    }
    if (m_pEndEvent == nullptr)
        SetEndEvent(CreateEndEvent());
}

BOOL CMidiDurationEvent::SetPlayedDuration(int nLength)
{
    if (nLength == m_nPlayedDuration)
        return TRUE;
    m_nPlayedDuration = nLength;
    UpdateEndEvent();
    PlaceEndEvent();
    return TRUE;
}

BOOL CMidiDurationEvent::SetWrittenDuration(int nLength)
{
    m_nWrittenDuration = nLength;
    if (m_pEndEvent != nullptr)
        m_pEndEvent->SetWrittenOffset(GetWrittenOffset() + nLength);
    return TRUE;
}

void CMidiDurationEvent::SetDurations(int nPlayed, int nWritten)
{
    SetPlayedDuration(nPlayed);
    SetWrittenDuration(nWritten);
}

void CMidiDurationEvent::PlaceEndEvent()
{
    if (m_pEndEvent == nullptr)
        return;
    m_pEndEvent->SetOffsets(GetPlayedOffset() + m_nPlayedDuration, GetWrittenOffset() + m_nWrittenDuration);
    if (CMidiMeasure* pMeasure = m_pEndEvent->GetMeasure())
        pMeasure->ReinsertEvent(m_pEndEvent, this);
}

void CMidiDurationEvent::SetEndEvent(std::unique_ptr<CMidiDurationEndEvent> pEnd)
{
    if (pEnd == nullptr)
        return;
    if (m_pEndEvent != nullptr && m_pEndEvent != pEnd.get())
        DeleteEndEvent();
    // A detached event keeps no end event: there is no list to hold it.
    CMidiMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    pEnd->m_pStartEvent = this;
    m_pEndEvent = pEnd.get();
    m_pEndEvent->SetOffsets(GetPlayedOffset() + m_nPlayedDuration, GetWrittenOffset() + m_nWrittenDuration);
    pMeasure->AddEvent(std::move(pEnd));
    pMeasure->ReinsertEvent(m_pEndEvent, this);
}

std::unique_ptr<CMidiDurationEndEvent> CMidiDurationEvent::ReleaseEndEvent()
{
    CMidiDurationEndEvent* pEnd = m_pEndEvent;
    if (pEnd == nullptr)
        return nullptr;
    m_pEndEvent = nullptr;
    pEnd->m_pStartEvent = nullptr;
    pEnd->m_pFirstPiece = nullptr;
    CMidiMeasure* pMeasure = pEnd->GetMeasure();
    if (pMeasure == nullptr)
        return nullptr;
    std::unique_ptr<CMidiTrackEvent> pTaken = pMeasure->RemoveEvent(pEnd, FALSE);
    return std::unique_ptr<CMidiDurationEndEvent>(static_cast<CMidiDurationEndEvent*>(pTaken.release()));
}

void CMidiDurationEvent::DeleteEndEvent()
{
    CMidiDurationEndEvent* pEnd = m_pEndEvent;
    if (pEnd == nullptr)
        return;
    m_pEndEvent = nullptr;
    pEnd->m_pStartEvent = nullptr;
    if (CMidiMeasure* pMeasure = pEnd->GetMeasure())
        pMeasure->RemoveEvent(pEnd, TRUE);
}

std::unique_ptr<CMidiDurationEndEvent> CMidiDurationEvent::CreateEndEvent() const
{
    CMidi* pMidi = GetMidi();
    return std::make_unique<CMidiDurationEndEvent>(pMidi != nullptr ? pMidi->NextObjectId() : 0, m_nEndStatus);
}

CMidiDurationEndEvent::~CMidiDurationEndEvent()
{
    if (m_pStartEvent != nullptr && m_pStartEvent->m_pEndEvent == this)
        m_pStartEvent->m_pEndEvent = nullptr;
}

int CMidiDurationEndEvent::GetMessageCount() const
{
    return m_pStartEvent != nullptr ? m_pStartEvent->GetMessageCount() : 0;
}

DWORD CMidiDurationEndEvent::GetStatusWord(int nIndex) const
{
    return m_pStartEvent != nullptr ? m_pStartEvent->GetStatusWord(-nIndex) : static_cast<DWORD>(GetStatus());
}

DWORD CMidiDurationEndEvent::GetMessage(int nIndex) const
{
    return m_pStartEvent != nullptr ? m_pStartEvent->GetMessage(-nIndex) : 0;
}

CMidiNote::CMidiNote(int nId, int nKey, int nVelocity, int nOffset, int nDuration)
    : CMidiDurationEvent(nId, statusNoteOn, statusNoteOff), m_nKey(nKey), m_nVelocity(nVelocity),
      m_nWrittenVelocity(nVelocity), m_nOffVelocity(nVelocity), m_nWrittenOffVelocity(nVelocity)
{
    SetOffsets(nOffset, nOffset);
    SetDurations(nDuration, nDuration);
}

CMidiNote::CMidiNote(int nId, int nStatus) : CMidiDurationEvent(nId, nStatus, statusNoteOff) {}

CMidiNote::CMidiNote(int nId, const CMidiNote& note)
    : CMidiDurationEvent(nId, note.GetStatus(), note.GetEndStatus()), m_nKey(note.m_nKey),
      m_nVelocity(note.m_nVelocity), m_nWrittenVelocity(note.m_nWrittenVelocity), m_nOffVelocity(note.m_nOffVelocity),
      m_nWrittenOffVelocity(note.m_nWrittenOffVelocity), m_nVoice(note.m_nVoice)
{
    SetOffsets(note.GetPlayedOffset(), note.GetWrittenOffset());
    SetPlayedDuration(note.GetPlayedDuration());
}

CMidiNote::~CMidiNote()
{
    CMidiNote* pPrev = m_pPrevPiece;
    CMidiNote* pNext = m_pNextPiece;
    if (pPrev != nullptr)
        pPrev->m_pNextPiece = nullptr;
    if (pNext != nullptr)
        pNext->m_pPrevPiece = nullptr;
    m_pPrevPiece = m_pNextPiece = nullptr;
    if (pPrev != nullptr)
        pPrev->UpdateEndEvent();
    if (pNext != nullptr)
        pNext->UpdateEndEvent();
    if (GetInstrument() != nullptr)
        GetInstrument()->RemoveNoteUse();
}

void CMidiNote::SetPitch(int nKey)
{
    m_nKey = std::clamp(nKey, 0, 127);
}

void CMidiNote::SetNextPiece(CMidiNote* pNote)
{
    if (pNote == m_pNextPiece || pNote == this)
        return;
    CMidiNote* pOldNext = m_pNextPiece;
    CMidiNote* pOldPrevOfNew = pNote != nullptr ? pNote->m_pPrevPiece : nullptr;
    if (pOldNext != nullptr)
        pOldNext->m_pPrevPiece = nullptr;
    if (pOldPrevOfNew != nullptr)
        pOldPrevOfNew->m_pNextPiece = nullptr;
    m_pNextPiece = pNote;
    if (pNote != nullptr)
        pNote->m_pPrevPiece = this;
    for (CMidiNote* pChanged : {this, pOldNext, pNote, pOldPrevOfNew}) {
        if (pChanged != nullptr)
            pChanged->UpdateEndEvent();
    }
}

void CMidiNote::SetPrevPiece(CMidiNote* pNote)
{
    if (pNote != nullptr) {
        pNote->SetNextPiece(this);
        return;
    }
    if (m_pPrevPiece != nullptr)
        m_pPrevPiece->SetNextPiece(nullptr);
}

CMidiNote* CMidiNote::GetFirstTiedPiece()
{
    CMidiNote* pNote = this;
    while (pNote->m_pPrevPiece != nullptr)
        pNote = pNote->m_pPrevPiece;
    return pNote;
}

CMidiNote* CMidiNote::GetLastTiedPiece()
{
    CMidiNote* pNote = this;
    while (pNote->m_pNextPiece != nullptr)
        pNote = pNote->m_pNextPiece;
    return pNote;
}

CMidiDurationEndEvent* CMidiNote::GetLastEndEvent()
{
    return GetLastTiedPiece()->GetEndEvent();
}

int CMidiNote::GetTotalDuration(int nKind)
{
    int nTotal = 0;
    for (const CMidiNote* pNote = GetFirstTiedPiece(); pNote != nullptr; pNote = pNote->m_pNextPiece)
        nTotal += nKind == timeWritten ? pNote->GetWrittenDuration() : pNote->GetPlayedDuration();
    return nTotal;
}

void CMidiNote::SetInstrument(CMidiInstrument* pInstrument)
{
    SetInstrumentCounted(pInstrument);
}

void CMidiNote::SetInstrumentCounted(CMidiInstrument* pInstrument)
{
    CMidiInstrument* pOld = GetInstrument();
    if (pInstrument == pOld)
        return;
    CMidiTrack* pTrack = GetTrack();
    if (pOld != nullptr) {
        pOld->RemoveEventUse();
        pOld->RemoveNoteUse();
        if (pTrack != nullptr)
            pTrack->RemoveNoteUse(pOld);
    }
    StoreInstrument(pInstrument);
    if (pInstrument != nullptr) {
        pInstrument->AddEventUse();
        pInstrument->AddNoteUse();
        if (pTrack != nullptr)
            pTrack->AddNoteUse(pInstrument);
    }
}

DWORD CMidiNote::GetStatusWord(int nIndex) const
{
    const DWORD nWord = CMidiEvent::GetStatusWord(nIndex) & ~static_cast<DWORD>(0xF0);
    return nWord | (nIndex > 0 ? statusNoteOn : statusNoteOff);
}

DWORD CMidiNote::GetMessage(int nIndex) const
{
    const int nVelocity = nIndex < 0 ? m_nOffVelocity : m_nVelocity;
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nKey & 0x7F) << 8 | static_cast<DWORD>(nVelocity & 0x7F) << 16;
}

void CMidiNote::UpdateEndEvent()
{
    if (GetMeasure() == nullptr) {
        DeleteEndEvent();
        return;
    }
    CMidiNote* pLast = GetLastTiedPiece();
    const BOOL bHasLength = GetScorePartner() == nullptr || GetTotalDuration(timePlayed) > 0;
    if (GetEndEvent() != nullptr && (pLast != this || !bHasLength)) {
        if (pLast->GetEndEvent() != nullptr || !bHasLength)
            DeleteEndEvent();
        else
            pLast->SetEndEvent(ReleaseEndEvent());
        return;
    }
    if (bHasLength && pLast->GetEndEvent() == nullptr)
        pLast->SetEndEvent(CreateEndEvent());
}

} // namespace tv
