/*
 * Gives every MIDI event its place in time, its link to the owning measure and its undoable edits.
 * Ticks are not stored: they are worked out from the start of the measure's bar plus an offset, so
 * an event follows its bar when the bar moves. Attaching and detaching keep the event's back
 * pointer and the measure's list in step. Edits of time and deletions go through the undo manager
 * while it records and act directly on track or measure otherwise, then let the track bring its
 * end-of-track event up to date.
 */
#include "MIDI/MidiTrackEvent.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

CMidiTrackEvent::~CMidiTrackEvent()
{
    // The derived part is already destroyed here, so the group may use the pointer only as a base
    // event or as an identity.
    if (m_pNoteGroup != nullptr)
        m_pNoteGroup->OnEventDeleted(this);
}

int CMidiTrackEvent::GetAbsoluteTime() const
{
    // For a bar starting at tick 1920 and a played offset of 240 this gives 2160. Unlike the
    // written time there is no null check, so callers test the measure first.
    return m_pMeasure->GetStartTick() + m_nPlayedOffset;
}

int CMidiTrackEvent::GetAbsoluteWrittenTime() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetStartTick() + m_nWrittenOffset : 0;
}

CMidiTrack* CMidiTrackEvent::GetTrack() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetTrack() : nullptr;
}

CMidi* CMidiTrackEvent::GetMidi() const
{
    const CMidiPart* pPart = m_pMeasure != nullptr ? m_pMeasure->GetPart() : nullptr;
    return pPart != nullptr ? pPart->GetMidi() : nullptr;
}

BOOL CMidiTrackEvent::SetOffsets(int nPlayed, int nWritten)
{
    SetPlayedOffset(nPlayed);
    SetWrittenOffset(nWritten);
    return TRUE;
}

CMidiTrackEvent* CMidiTrackEvent::SyncFromChunk()
{
    return SyncEventFromChunk(this);
}

CString CMidiTrackEvent::GetStatusName(int nStatus)
{
    switch (nStatus) {
    case statusNoteOff: return LoadStringResource(IDS_STATUS_NOTE_OFF);
    case statusNoteOn: return LoadStringResource(IDS_STATUS_NOTE_ON);
    case statusKeyPressure: return LoadStringResource(IDS_STATUS_KEY_PRESSURE);
    case statusControl: return LoadStringResource(IDS_STATUS_CONTROL_CHANGE);
    case statusProgram: return LoadStringResource(IDS_STATUS_PROGRAM_CHANGE);
    case statusChannelPressure: return LoadStringResource(IDS_STATUS_CHANNEL_PRESSURE);
    case statusPitchBend: return LoadStringResource(IDS_STATUS_PITCH_BEND);
    case statusSysEx:
    case statusSysCommon: return LoadStringResource(IDS_STATUS_SYSTEM_EXCLUSIVE);
    case statusMeta: return LoadStringResource(IDS_STATUS_META_EVENT);
    default: return CString();
    }
}

BOOL CMidiTrackEvent::SetPlayedOffset(int nOffset)
{
    // An unchanged offset does not disturb the measure's order. The notice goes out before the new
    // value is stored, so a handler reading the offset still sees the old one.
    if (nOffset != m_nPlayedOffset)
        OnOrderKeyChanged();
    m_nPlayedOffset = nOffset;
    return TRUE;
}

void CMidiTrackEvent::OnOrderKeyChanged()
{
    if (m_pMeasure != nullptr)
        m_pMeasure->OnEventOrderChanged();
}

BOOL CMidiTrackEvent::SetWrittenOffset(int nOffset)
{
    m_nWrittenOffset = nOffset;
    return TRUE;
}

// The new measure must already have the event in its list, and so owns it. That is why the pointer
// taken back from the old measure is released: destroying it would delete an event the new measure
// holds.
BOOL CMidiTrackEvent::Attach(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr || pMeasure == m_pMeasure || !pMeasure->HoldsEvent(this))
        return FALSE;
    // An event still named by another measure leaves it first, so that no
    // list keeps a stale entry.
    if (m_pMeasure != nullptr)
        m_pMeasure->TakeDetachedEvent(this).release();
    m_pMeasure = pMeasure;
    pMeasure->OnEventAttached(this);
    return TRUE;
}

std::unique_ptr<CMidiTrackEvent> CMidiTrackEvent::Detach(CMidiMeasure* pMeasure, BOOL /*bDelete*/)
{
    if (pMeasure == nullptr || pMeasure != m_pMeasure)
        return nullptr;
    // The link is cleared before the list is changed, so a nested call to Detach during the
    // removal returns null instead of removing twice.
    m_pMeasure = nullptr;
    return pMeasure->RemoveEvent(this, FALSE);
}

CString CMidiTrackEvent::GetColumnName(int nColumn) const
{
    switch (nColumn) {
    case 0: return LoadStringResource(IDS_COLUMN_STATUS);
    case 1:
        return LoadStringResource(m_pMeasure != nullptr && m_pMeasure->GetScoreMeasure() != nullptr ? IDS_COLUMN_VOICE
                                                                                                     : IDS_COLUMN_CHANNEL);
    case 2: return LoadStringResource(IDS_COLUMN_TIME);
    case 3: return LoadStringResource(IDS_COLUMN_DURATION);
    case 4: return LoadStringResource(IDS_COLUMN_PITCH);
    case 5:
    case 6:
    case 7:
    case 8:
    // The parameter names need consecutive resource ids: column 7 loads IDS_COLUMN_P1 + 2.
    case 9: return LoadStringResource(IDS_COLUMN_P1 + static_cast<UINT>(nColumn - 5));
    default: return CString();
    }
}

CString CMidiTrackEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == 0)
        return GetStatusName(m_nStatus);
    if (nColumn == columnTime && m_pMeasure != nullptr) {
        // A temporary time parameter formats the text, so list and editor show times alike. It
        // takes a non-const event, hence the cast.
        CMidiTimeParam time(const_cast<CMidiTrackEvent*>(this), nColumn, CString());
        time.SetTimeKind(nKind);
        time.Refresh();
        return time.GetText();
    }
    return CString();
}

void CMidiTrackEvent::BeginStep(COperationManager* pManager, UINT nNameId)
{
    if (pManager != nullptr)
        pManager->BeginOperation(nNameId);
}

void CMidiTrackEvent::EndStep(COperationManager* pManager)
{
    if (pManager != nullptr)
        pManager->EndOperation();
}

std::unique_ptr<CMidiParam> CMidiTrackEvent::CreateParam(int nColumn)
{
    if (nColumn != columnTime || m_pMeasure == nullptr)
        return nullptr;
    return std::make_unique<CMidiTimeParam>(this, nColumn, CString());
}

BOOL CMidiTrackEvent::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    const auto* pTime = dynamic_cast<const CMidiTimeParam*>(pParam);
    if (pTime == nullptr || pParam->GetColumn() != columnTime || m_pMeasure == nullptr)
        return FALSE;
    // The step opens only after the checks, so a rejected parameter leaves no empty undo step.
    BeginStep(pManager, IDS_CHANGE_NOTE_START_TIME);
    SetTime(pManager, pTime->GetValue());
    // The measure is read again because the move may have put the event in another one.
    if (m_pMeasure != nullptr && m_pMeasure->GetScoreMeasure() == nullptr)
        SyncInstrument(pManager);
    EndStep(pManager);
    return TRUE;
}

// The order matters: the event order is recorded before anything moves, then the bars are made to
// reach the tick, since a move fails without a bar there. Setting the current played time, such as
// 2160 on an event at 2160, records nothing.
void CMidiTrackEvent::SetTime(COperationManager* pManager, int nTick)
{
    if (m_pMeasure == nullptr || nTick == GetAbsoluteTime())
        return;
    COpMidiKeepEventOrder::Record(pManager, *this);
    CMidiTrack* pTrack = GetTrack();
    // Bars up to the tick first, recorded when recording.
    if (CMidiPart* pPart = m_pMeasure->GetPart())
        pPart->EnsureBarAt(pManager, nTick, IsEndOfTrack());
    if (tv::IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventTimeChg>(this, nTick, FALSE));
    else if (pTrack != nullptr)
        pTrack->MoveEvent(this, nTick);
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrackUndo(pManager, FALSE);
}

void CMidiTrackEvent::Delete(COperationManager* pManager)
{
    // The track is fetched first because the event may no longer exist after its removal; nothing
    // below may touch a member.
    CMidiTrack* pTrack = GetTrack();
    COpMidiKeepEventOrder::Record(pManager, *this);
    if (tv::IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventDel>(this));
    else if (m_pMeasure != nullptr)
        m_pMeasure->RemoveEvent(this, TRUE);
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrackUndo(pManager, FALSE);
}

CMidiRect* CMidiTrackEvent::FindItemRect(const void* pView) const
{
    for (const auto& [pKey, pRect] : m_itemRects) {
        if (pKey == pView)
            return pRect;
    }
    return nullptr;
}

void CMidiTrackEvent::AddItemRect(const void* pView, CMidiRect* pRect)
{
    // Replacing in place keeps one entry per view, which lets the search stop at its first match.
    for (auto& entry : m_itemRects) {
        if (entry.first == pView) {
            entry.second = pRect;
            return;
        }
    }
    m_itemRects.emplace_back(pView, pRect);
}

void CMidiTrackEvent::RemoveItemRect(const void* pView)
{
    // Only the entry goes, not the item; a view without an entry changes nothing.
    std::erase_if(m_itemRects, [pView](const auto& entry) { return entry.first == pView; });
}

} // namespace tv
