/*
 * Ties a gradual tempo change to the vertical events under it and to the MIDI partner that plays
 * it. Linking goes through the events: the line asks an event to attach or detach it, and the
 * event's side calls AddEvent or RemoveEvent, which change the event list and the partner's notes
 * together. The order of the list counts, since its front and back give the start and end ticks.
 * New begin or end values mark the MIDI measures of the partner's notes to be made again.
 */
#include "Score/TempoChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiAccelerando.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSystem.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"


namespace tv {

CTempoChunkData::CTempoChunkData(LONG tag, int nId)
    : CLongChunkData(tag, nId), m_pMidiPartner(std::make_unique<CMidiAccelerando>(-1))
{
    SyncWith(m_pMidiPartner.get());
}

CTempoChunkData::~CTempoChunkData()
{
    // The partner is still alive here, because members are destroyed only after this body, so
    // events can take their notes out of it while they detach.
    UnlinkAllEvents();
}

BOOL CTempoChunkData::HasBasePitch() const
{
    return TRUE;
}

void CTempoChunkData::RebuildMidiPartner()
{
    // Emptied first, so that notes already in the partner are not added twice and those whose
    // heads are gone do not stay.
    m_pMidiPartner->RemoveAllEvents();
    for (const CVerticalEventChunk* pEvent : m_events) {
        for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
            // A slot that holds no CStemChunk gives a null stem, and the loop over its heads then
            // ends at once.
            const auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(k));
            for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i)
                m_pMidiPartner->AddEvent(pStem->GetHead(i)->GetMidiNote());
        }
    }
    InvalidatePlayback();
}

void CTempoChunkData::MarkAnchors(BOOL bFlag)
{
    for (CVerticalEventChunk* pEvent : m_events) {
        if (bFlag)
            pEvent->SetMarked();
        else
            pEvent->ClearMarked();
    }
}

void CTempoChunkData::SetBeginValue(int nValue)
{
    m_values.nBegin = nValue;
    InvalidatePlayback();
}

void CTempoChunkData::SetEndValue(int nValue)
{
    m_values.nEnd = nValue;
    InvalidatePlayback();
}

void CTempoChunkData::SetBeginEndValues(const tagBeginEndValues& values)
{
    m_values = values;
    InvalidatePlayback();
}

void CTempoChunkData::AddEvent(CVerticalEventChunk* pEvent)
{
    m_events.push_back(pEvent);
    if (pEvent == nullptr)
        return;
    for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
        const auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(k));
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i)
            m_pMidiPartner->AddEvent(pStem->GetHead(i)->GetMidiNote());
    }
    // Only the measure of this event is marked, not those of the other events on the line.
    if (const CMeasure* pMeasure = pEvent->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CTempoChunkData::RemoveEvent(CVerticalEventChunk* pEvent)
{
    std::erase(m_events, pEvent);
    if (pEvent == nullptr)
        return;
    for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
        const auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(k));
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i)
            m_pMidiPartner->RemoveEvent(pStem->GetHead(i)->GetMidiNote());
    }
    if (const CMeasure* pMeasure = pEvent->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CTempoChunkData::AddStemHead(const CNoteBaseChunk* pHead)
{
    m_pMidiPartner->AddEvent(pHead->GetMidiNote());
}

void CTempoChunkData::RemoveStemHead(const CNoteBaseChunk* pHead)
{
    m_pMidiPartner->RemoveEvent(pHead->GetMidiNote());
}

void CTempoChunkData::UnlinkAllEvents()
{
    // Walks a copy, because detaching an event takes it out of m_events and would upset an
    // iteration over the list itself.
    for (CVerticalEventChunk* pEvent : std::vector<CVerticalEventChunk*>(m_events))
        pEvent->DetachTempoLine(this);
}

void CTempoChunkData::RelinkEvents()
{
    // The old links go before the markers are looked at, so no event is listed twice, and a line
    // without a placed begin marker ends up with no events.
    UnlinkAllEvents();
    const CLongChunkEnd* pBegin = GetBeginMarker();
    const CStaff* pStaff = pBegin != nullptr && pBegin->GetMeasure() != nullptr ? pBegin->GetMeasure()->GetStaff()
                                                                                 : nullptr;
    if (pStaff == nullptr)
        return;
    // Events attach in staff order, which makes the front of m_events the earliest and the back
    // the latest.
    for (CMeasureChunk* pChunk = pStaff->FindNextChunk(pBegin, 0); pChunk != nullptr && pChunk != GetEndMarker();
         pChunk = pStaff->FindNextChunk(pChunk, 0)) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->AttachTempoLine(this);
    }
}

CVerticalEventChunk* CTempoChunkData::GetFirstEvent() const
{
    return m_events.empty() ? nullptr : m_events.front();
}

CVerticalEventChunk* CTempoChunkData::GetLastEvent() const
{
    return m_events.empty() ? nullptr : m_events.back();
}

int CTempoChunkData::GetStartTick() const
{
    return m_events.empty() ? 0 : TickOf(m_events.front(), FALSE);
}

int CTempoChunkData::GetEndTick() const
{
    return m_events.empty() ? 0 : TickOf(m_events.back(), TRUE);
}

int CTempoChunkData::TickOf(const CVerticalEventChunk* pEvent, BOOL bEnd)
{
    const CMeasure* pMeasure = pEvent->GetMeasure();
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    const CMidiSystem* pBar = pSystem != nullptr ? pSystem->GetMidiSystem() : nullptr;
    if (pBar == nullptr)
        return 0;
    std::int64_t nUnits = pEvent->GetTimePosition();
    // The end lies where the longest voice of the event stops, not where the event starts, so a
    // line over a single event still has a length when that event has a duration.
    if (bEnd)
        nUnits += pEvent->GetLongestDuration(FALSE);
    return pBar->GetStartTick() + pBar->ScoreUnitsToTicks(nUnits);
}

void CTempoChunkData::ReadTempoPart(CZuzReader& reader)
{
    m_nBasePitch = reader.ReadInt();
}

void CTempoChunkData::WriteTempoPart(CZuzWriter& writer) const
{
    // Four bytes, to match the ReadInt in ReadTempoPart; the begin and end values are not part of
    // this block.
    writer.WriteInt(m_nBasePitch, 4);
}

void CTempoChunkData::InvalidatePlayback()
{
    InvalidateNotesOf(*m_pMidiPartner);
}

} // namespace tv
